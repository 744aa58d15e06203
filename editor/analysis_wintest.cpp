// The text layer and the page analysis under Wine, end to end: the program's own search finds
// the stand-in chrome.exe where Chrome lives, which fetches the host page and the PDF from the
// loopback server and posts its blocks; the stand-in powershell.exe in the system folder plays
// both editor scripts (the page picture, OCR with ocr.json), fails or hangs.
#include <httplib.h>
#include <windows.h>
#include <tlhelp32.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/fs.h"
#include "core/base/utf_win.h"
#include "core/shared/messages.h"
#include "editor/analysis.h"
#include "editor/browser.h"
#include "editor/textlayer.h"
#include "pdf/render_lock.h"
#include "tests/analysis_world.h"
#include "tests/fake_window.h"
#include "tests/standin_install_win.h"
#include "tests/test_env.h"
#include "tests/text_pdf.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Gives the file's lines without their newline characters; if the file cannot be opened, the first
// getline fails and the result is empty.
std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(toPath(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Returns the rest of the first line that starts with key and a space, so "page 3" under key
// "page" gives "3". The empty result also means that no line matched.
std::string logged(const std::vector<std::string>& log, const std::string& key) {
  for (const auto& l : log)
    if (l.rfind(key + " ", 0) == 0) return l.substr(key.size() + 1);
  return "";
}

// A pid that cannot be opened counts as gone; otherwise the process has up to five seconds to end.
bool processGone(DWORD pid) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return true;
  const bool gone = WaitForSingleObject(h, 5000) == WAIT_OBJECT_0;
  CloseHandle(h);
  return gone;
}

// Running processes with that executable name.
int processesNamed(const wchar_t* name) {
  // A failed snapshot gives -1, so a check for 0 also fails then; names are compared without
  // regard to case.
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return -1;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  int n = 0;
  for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e)) n += _wcsicmp(e.szExeFile, name) == 0;
  CloseHandle(snap);
  return n;
}

// Sets an environment variable for the scope.
class ScopedVar {
 public:
  // GetEnvironmentVariableW returns 0 for an unset variable, or the size needed when the buffer is
  // too small, so a value is saved only when it fits. An unset variable leaves saved_ empty, and
  // the destructor then deletes the variable by passing nullptr.
  ScopedVar(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t buf[32768];
    DWORD n = GetEnvironmentVariableW(name, buf, 32768);
    if (n > 0 && n < 32768) saved_ = std::wstring(buf, n);
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedVar() { SetEnvironmentVariableW(name_, saved_ ? saved_->c_str() : nullptr); }

 private:
  // Kept as a pointer, not a copy, so the name must outlive the object; every caller here passes a
  // literal.
  const wchar_t* name_;
  std::optional<std::wstring> saved_;
};

class EditorWin : public ::testing::Test {
 protected:
  // The installers return error text, empty on success; they run once for the whole suite, not
  // once per test.
  static void SetUpTestSuite() {
    ASSERT_EQ(installPowerShellStandIn(), "");
    ASSERT_EQ(installBrowserStandIn(), "");
  }
  TempDir dir;
  // The name holds curly quotes, an ampersand and spaces, so every path and URL built from it
  // carries them.
  std::string pdf = dir.file("Hisobot ‘yillik’ & 2026.pdf");
  std::string browserLog = dir.file("browser.log");
  std::string powerShellLog = dir.file("powershell.log");
  FakeWindow window;

  // Twenty pages, each a single 24-point line "Sahifa N" at (72, 700). Caches and the analysis
  // environment are reset here and again in TearDown, so a test's setEditorAnalysisEnv does not
  // reach the next test.
  void SetUp() override {
    std::vector<std::vector<PDFTextLine>> pages(20);
    for (size_t i = 0; i < pages.size(); ++i) pages[i] = {{72, 700, 24, "Sahifa " + std::to_string(i + 1)}};
    ASSERT_TRUE(writeFile(pdf, textPDF(pages)));
    clearCaches();
    setEditorAnalysisEnv({});
  }
  void TearDown() override {
    clearCaches();
    setEditorAnalysisEnv({});
  }
  static void clearCaches() { clearEditorAnalysisCaches(); }
  // The checks after a call read the results at once, so they rely on runBackgroundTasks having
  // run the queued analysis before it returns.
  void analyse(int page = 1) {
    queueEditorPageAnalysis(pdf, page);
    window.runBackgroundTasks();
  }
  // The scripts the stand-in PowerShell was started with, by file name.
  std::vector<std::string> scriptsRun() {
    std::vector<std::string> names;
    const auto lines = readLines(powerShellLog);
    // Stops one line short of the end, so the argument after "-File" always exists.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i] == "-File") {
        // Each run writes its script under a name of its own: "<number>_<script>".
        std::string name = pathString(toPath(lines[i + 1]).filename());
        const size_t cut = name.find('_');
        // "17_render_pdf_editor_bitmap.ps1" has its first '_' at 2, and its first non-digit is at
        // 2 as well, so it becomes "render_pdf_editor_bitmap.ps1". A bare
        // "render_pdf_editor_page.ps1" has a non-digit at 0 and stays as it is.
        if (cut != std::string::npos && cut > 0 && name.find_first_not_of("0123456789") == cut) name.erase(0, cut + 1);
        names.push_back(name);
      }
    return names;
  }
  int renderDonePosts() {
    int n = 0;
    // Counts only msgRenderDone posts whose wParam is 0, among those that window.takePosted
    // returns.
    for (const auto& [m, w] : window.takePosted()) n += m == msgRenderDone && w == 0;
    return n;
  }
  std::string chromePath() {
    return environmentValue("ProgramFiles") + "\\Google\\Chrome\\Application\\chrome.exe";
  }
};

}  // namespace

TEST_F(EditorWin, TheBrowserIsFoundWhereChromeLives) {
  // With the real environment the search returns exactly the Chrome path under ProgramFiles.
  EXPECT_EQ(findPDFJSBrowser(), chromePath());
  const TempDir empty;
  ScopedVar x86(L"ProgramFiles(x86)", wideText(empty.path()));
  ScopedVar pf(L"ProgramFiles", wideText(empty.path()));
  ScopedVar local(L"LOCALAPPDATA", L"");
  // Both program folders point to an empty folder and LOCALAPPDATA is empty, so no browser is
  // found and the result is the empty string. The ScopedVars restore the variables when the test
  // ends.
  EXPECT_EQ(findPDFJSBrowser(), "");
}

// httplib parses a request's Range header, before any handler sees the request, by a regular
// expression that recurses once per byte: 6,000 bytes overflow a thread's 2 MiB of stack, which
// ends the program. The longest head the server takes is parsed in safety; a longer one is refused.
TEST_F(EditorWin, NoRangeHeaderEndsTheProgram) {
  ScopedBrowserStandIn browser("blocks", browserLog);
  // Appends ",0-0" while it still fits, so the value is at most n bytes and within three of it.
  // For n = 13: "bytes=0-0" is 9 bytes, and 9 + 4 ≤ 13 gives "bytes=0-0,0-0".
  const auto range = [](size_t n) {
    std::string r = "bytes=0-0";
    while (r.size() + 4 <= n) r += ",0-0";
    return r;
  };
  std::vector<std::string> failures;
  TextLayerEnv env{findPDFJSBrowser(), {}, 60000ms, {}};
  env.run = [&](const ProcessRun& r) {
    const std::string url = r.Args.back();
    const std::string pdfPath = url.substr(url.find('/', 7), url.rfind('/') - url.find('/', 7)) + "/input.pdf";
    httplib::Client client("127.0.0.1", std::atoi(url.c_str() + std::string("http://127.0.0.1:").size()));
    client.set_read_timeout(30, 0);
    const struct {
      const char* what;
      std::string path;
      size_t range;
      int status;
    } probes[] = {
        {"6,000 bytes without the token", "/input.pdf", 6000, 431},
        {"8,000 bytes with it", pdfPath, 8000, 431},
        {"nearly the whole head taken", pdfPath, textLayerHeadLimit - 300, 206},
    };
    for (const auto& p : probes) {
      const auto got = client.Get(p.path.c_str(), {{"Range", range(p.range)}});
      // No response at all, for example a dropped connection, is recorded as status 0.
      const int status = got ? got->status : 0;
      if (status != p.status) failures.push_back(p.what + (": " + std::to_string(status)));
    }
    // The real run that follows must still return the page's text, which shows that the server
    // outlived the probes.
    return runProcess(r);
  };
  auto r = extractPDFEditorTextLayer(env, pdf, 1);
  EXPECT_EQ(failures, std::vector<std::string>{});
  ASSERT_TRUE(r) << r.error().message();
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ(r->front().Text, "Sahifa 1");
}

TEST_F(EditorWin, TheTextLayerThroughTheStandInBrowser) {
  ScopedBrowserStandIn browser("blocks", browserLog, "O‘zbekiston Respublikasi");
  auto r = extractPDFEditorTextLayerEdge(pdf, 3);
  ASSERT_TRUE(r) << r.error().message();
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ(r->front().Text, "O‘zbekiston Respublikasi");
  const auto log = readLines(browserLog);
  EXPECT_EQ(logged(log, "page"), "3");
  for (const char* what : {"GET /extract.html", "GET /pdf.min.js", "GET /pdf.worker.min.js", "GET /input.pdf"})
    EXPECT_EQ(logged(log, what), "200") << what;
  // The browser log must not report that the served input.pdf failed to load as a PDF.
  EXPECT_EQ(std::count(log.begin(), log.end(), "input.pdf is no PDF"), 0);
  // Killed with its job, its profile folder removed.
  ASSERT_FALSE(logged(log, "pid").empty());
  EXPECT_TRUE(processGone(DWORD(std::stoul(logged(log, "pid")))));
  std::string profileDir;
  for (const auto& l : log)
    if (l.rfind("arg --user-data-dir=", 0) == 0) profileDir = l.substr(20);
  ASSERT_FALSE(profileDir.empty());
  // The profile folder must sit under Dokvela\pdfjs_browser in the user's temp folder and must be
  // gone after the run.
  EXPECT_EQ(toPath(profileDir).parent_path(), toPath(userTempDir()) / "Dokvela" / "pdfjs_browser");
  EXPECT_FALSE(fs::exists(toPath(profileDir))) << profileDir;
}

TEST_F(EditorWin, TheTextLayersOtherEnds) {
  struct Case {
    const char* mode;
    std::chrono::milliseconds timeout;
    const char* error;
  };
  // The hang case's message names 2 seconds, matching its time-out of 2000 ms. The others get 12
  // s, enough for the browser to end by itself.
  const Case cases[] = {
      {"hang", 2000ms, "PDF.js matn qatlami 2 soniyada tayyor bo‘lmadi"},
      {"exit3", 12000ms, "PDF.js brauzeri: exit status 3"},
      {"exit0", 12000ms, "PDF.js brauzeri natijasiz yopildi"},
      {"notjson", 12000ms, "PDF.js natijasi JSON emas"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    std::error_code ec;
    // The log is deleted first, so the pid read afterwards comes from this case's run and not from
    // an earlier one; the error_code overload means a missing file is no failure.
    fs::remove(toPath(browserLog), ec);
    ScopedBrowserStandIn browser(c.mode, browserLog);
    auto r = extractPDFEditorTextLayer(TextLayerEnv{findPDFJSBrowser(), {}, c.timeout, {}}, pdf, 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.error);
    const auto log = readLines(browserLog);
    ASSERT_FALSE(logged(log, "pid").empty());
    EXPECT_TRUE(processGone(DWORD(std::stoul(logged(log, "pid")))));
  }
}

TEST_F(EditorWin, BlocksFromTheTextLayer) {
  ScopedBrowserStandIn browser("blocks", browserLog, "Birinchi qator\nIkkinchi qator");
  ScopedStandIn powerShell("ok", powerShellLog);
  analyse(4);
  const auto blocks = getEditorTextBlocks(pdf, 4);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].Text, "Birinchi qator");
  EXPECT_EQ(blocks[1].Text, "Ikkinchi qator");
  // Blocks taken from the text layer carry the font id "12R".
  EXPECT_EQ(blocks[0].FontID, "12R");
  EXPECT_EQ(getEditorAnalysisError(pdf, 4), "");
  // The page picture through LoadImageW: 1800 pixels wide, as high as the page's proportions say.
  const EditorBitmapInfo info = editorBitmapInfo(getEditorPreviewBitmap(pdf, 4));
  EXPECT_EQ(info.width, 1800);
  EXPECT_EQ(info.height, 2329);
  // The page has text, so only the picture script runs and no OCR.
  EXPECT_EQ(scriptsRun(), (std::vector<std::string>{"render_pdf_editor_bitmap.ps1"}));
  EXPECT_EQ(renderDonePosts(), 1);
  // Complete: asking again starts nothing.
  queueEditorPageAnalysis(pdf, 4);
  EXPECT_TRUE(window.background.empty());
}

// The browser returns an empty layer, so OCR supplies the blocks. The expected script list also
// checks the order: the picture first, then the OCR script.
TEST_F(EditorWin, BlocksFromOCRWhenTheLayerIsEmpty) {
  for (const char* mode : {"ok", "ocr=nobom"}) {
    SCOPED_TRACE(mode);
    // Cache and log are reset for each mode, so the second mode analyses page 2 again and its
    // script list holds only its own runs.
    clearCaches();
    std::error_code ec;
    fs::remove(toPath(powerShellLog), ec);
    ScopedBrowserStandIn browser("empty", browserLog);
    ScopedStandIn powerShell(mode, powerShellLog);
    analyse(2);
    const auto blocks = getEditorTextBlocks(pdf, 2);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], (pdfEditorTextBlock{"Skanerlangan sahifa 2", 0.1, 0.1, 0.6, 0.03, "Liberation Serif", "", 0,
                                              false, false, "#000000"}));
    EXPECT_EQ(getEditorAnalysisError(pdf, 2), "");
    EXPECT_EQ(editorBitmapInfo(getEditorPreviewBitmap(pdf, 2)).width, 1800);
    EXPECT_EQ(scriptsRun(), (std::vector<std::string>{"render_pdf_editor_bitmap.ps1", "render_pdf_editor_page.ps1"}));
  }
}

TEST_F(EditorWin, EachErrorText) {
  const std::string ocrFailure =
      "OCR: PDF tahrirlash OCR fallback xatosi: exit status 1 - Exception calling \"RecognizeAsync\": The OCR language "
      "pack is not installed.";
  const std::string bitmapFailure =
      "Preview: PDF preview xatosi: exit status 1 - Exception calling \"RenderToStreamAsync\" with \"2\" argument(s): "
      "\"The parameter is incorrect.\"";
  struct Case {
    const char* browser;  // nullptr: no browser to be found
    const char* powerShell;
    std::string error;
  };
  // The message is the heading, then " PDF.js: …", " OCR…" and " Preview…", each part present only
  // when its step reported an error. An empty layer with empty OCR gives the heading alone. In the
  // silent case a failure with no output still ends in "- ", which leaves two spaces before the
  // next part.
  const Case cases[] = {
      {"error", "ocr=fail", "PDF matn qatlami topilmadi. PDF.js: Invalid page request. " + ocrFailure},
      {nullptr, "ocr=fail", "PDF matn qatlami topilmadi. PDF.js: Microsoft Edge yoki Google Chrome topilmadi " + ocrFailure},
      {nullptr, "fail",
       "PDF matn qatlami topilmadi. PDF.js: Microsoft Edge yoki Google Chrome topilmadi " + ocrFailure + " " +
           bitmapFailure},
      {"empty", "ocr=empty", "PDF matn qatlami topilmadi."},
      {"empty", "ocr=noocr", "PDF matn qatlami topilmadi."},
      {"exit3", "silent",
       "PDF matn qatlami topilmadi. PDF.js: PDF.js brauzeri: exit status 3 OCR: PDF tahrirlash OCR fallback xatosi: "
       "exit status 1 -  Preview: PDF preview xatosi: exit status 1 - "},
  };
  const TempDir noPrograms;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.browser ? c.browser : "no browser") + " / " + c.powerShell);
    clearCaches();
    // The variables are overridden only in the no-browser cases, and each ScopedVar restores its
    // variable at the end of the iteration.
    std::optional<ScopedVar> x86, pf;
    if (!c.browser) {
      x86.emplace(L"ProgramFiles(x86)", wideText(noPrograms.path()));
      pf.emplace(L"ProgramFiles", wideText(noPrograms.path()));
    }
    // In the no-browser cases the "blocks" mode is installed, but the search never finds it.
    ScopedBrowserStandIn browser(c.browser ? c.browser : "blocks", browserLog);
    ScopedStandIn powerShell(c.powerShell, powerShellLog);
    analyse(1);
    EXPECT_EQ(getEditorAnalysisError(pdf, 1), c.error);
    EXPECT_TRUE(getEditorTextBlocks(pdf, 1).empty());
    // Each case, whatever failed, posts exactly one render-done message.
    EXPECT_EQ(renderDonePosts(), 1);
  }
}

TEST_F(EditorWin, AHungScriptIsKilledAndFreesTheRenderLock) {
  // Each script with a time-out of three seconds, not the program's twelve: the texts still say 12.
  EditorAnalysisEnv env;
  env.scriptTimeout = 3000ms;
  setEditorAnalysisEnv(env);
  {
    ScopedBrowserStandIn browser("blocks", browserLog);
    ScopedStandIn powerShell("bitmap=hang", powerShellLog);
    analyse(1);
    EXPECT_EQ(getEditorTextBlocks(pdf, 1).size(), 1u);
    EXPECT_EQ(getEditorPreviewBitmap(pdf, 1), nullptr);
    EXPECT_EQ(getEditorAnalysisError(pdf, 1), "");  // text found: no error, the view shows the thumbnail
    // The hung script must be killed, with no powershell.exe process left behind.
    EXPECT_EQ(processesNamed(L"powershell.exe"), 0);
    // try_lock succeeds only if the killed run released renderMu; the lock is released straight
    // away so later code can take it.
    EXPECT_TRUE(renderMu.try_lock());
    renderMu.unlock();
  }
  {
    ScopedBrowserStandIn browser("empty", browserLog);
    ScopedStandIn powerShell("ocr=hang", powerShellLog);
    analyse(2);
    // The OCR time-out message names the 3 seconds set above.
    EXPECT_EQ(getEditorAnalysisError(pdf, 2), "PDF matn qatlami topilmadi. OCR: OCR fallback 3 soniyada yakunlanmadi");
    EXPECT_EQ(processesNamed(L"powershell.exe"), 0);
  }
}

TEST_F(EditorWin, MemoryOfThePicturesOfTwentyPages) {
  // The pictures are what is measured: each page's text from the test, not from a browser run.
  EditorAnalysisEnv env;
  // The text comes from this function, so no browser runs and only the picture script uses
  // PowerShell.
  env.textLayer = [](const std::string&, int page) -> Result<std::vector<pdfEditorTextBlock>> {
    pdfEditorTextBlock b;
    b.Text = "Sahifa " + std::to_string(page);
    b.X = b.Y = 0.1;
    b.W = 0.3;
    b.H = 0.02;
    return std::vector<pdfEditorTextBlock>{b};
  };
  setEditorAnalysisEnv(env);
  ScopedStandIn powerShell("ok");
  PROCESS_MEMORY_COUNTERS_EX before{}, after{};
  // cb carries the size of the extended structure; the call takes a PROCESS_MEMORY_COUNTERS
  // pointer, hence the cast.
  before.cb = after.cb = sizeof before;
  ASSERT_TRUE(K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&before), sizeof before));
  size_t pictures = 0;
  for (int page = 1; page <= 20; ++page) {
    analyse(page);
    const EditorBitmapInfo info = editorBitmapInfo(getEditorPreviewBitmap(pdf, page));
    ASSERT_EQ(info.width, 1800) << page;
    pictures += info.bytes;
  }
  ASSERT_TRUE(K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&after), sizeof after));
  // Twenty 1800 x 2329 24-bit pictures, each row padded to four bytes.
  EXPECT_EQ(pictures, size_t(20) * 5400 * 2329);
  const auto mib = [](double bytes) { return bytes / (1 << 20); };
  // Only the pixel total is checked; the memory figures are printed for reading.
  std::printf("pictures of 20 pages: %.1f MiB of pixels; committed memory %+.1f MiB (peak %.1f MiB), "
              "working set %+.1f MiB (peak %.1f MiB)\n",
              mib(double(pictures)), mib(double(after.PagefileUsage) - double(before.PagefileUsage)),
              mib(double(after.PeakPagefileUsage)), mib(double(after.WorkingSetSize) - double(before.WorkingSetSize)),
              mib(double(after.PeakWorkingSetSize)));
  // Stores the byte total as a property in the test's report output.
  RecordProperty("editor_pictures_bytes", std::to_string(pictures));
}
