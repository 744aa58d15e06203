// The document journey under Wine: a file handed over by the Explorer verb, the conversion
// started by a click on the home page's main button, the result saved beside the source; with
// the local engine and with the services (mocks on loopback named by endpoints.json); failures,
// a vanished file and closing the window mid-conversion. Also the real program started with
// "--action cyrillic <file>". The home page's states are written as pictures into the build
// folder (home-*.bmp) for a person to look at.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <zip.h>

#include "core/shared/dialogs.h"
#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/shared/messages.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "core/startup_win.h"
#include "core/base/utf.h"
#include "core/base/utf_win.h"
#include "core/shared/window_state.h"
#include "core/shared/window_state_win.h"
#include "core/wininteg.h"
#include "core/base/work.h"
#include "paint/frame_win.h"
#include "paint/home.h"
#include "paint/kit/kit_win.h"
#include "paint/layout.h"
#include "tests/main_window_win.h"
#include "tests/screen_capture_win.h"
#include "tests/mock_docservices.h"
#include "text/docservice.h"
#include "text/engine/document.h"
#include "text/filejob.h"

namespace {

// Reads one entry of a ZIP held in memory, returning an empty string when the bytes aren't a ZIP
// or the entry is missing, so the callers' searches then find nothing. The buffer source doesn't
// own the bytes because freep is 0. When the open fails, the source still belongs to this code and
// is freed here; otherwise zip_close releases it.
std::string zipEntry(const std::string& bytes, const char* name) {
  zip_error_t err;
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!z) {
    zip_source_free(src);
    return {};
  }
  std::string out;
  if (zip_file_t* f = zip_fopen(z, name, 0)) {
    char buf[4096];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    zip_fclose(f);
  }
  zip_close(z);
  return out;
}

// Counts overlapping hits too, since each search starts one byte after the last hit: "aaa" holds
// "aa" twice.
size_t count(const std::string& s, const std::string& needle) {
  size_t n = 0;
  for (size_t at = s.find(needle); at != std::string::npos; at = s.find(needle, at + 1)) ++n;
  return n;
}

// Copies the client size into the globals the painter lays out by, then writes the painted window
// as a 24-bit BMP beside the test binary.
void writeScreen(const std::string& name) {
  RECT rc;
  GetClientRect(hwndMain, &rc);
  clientWidth = rc.right;
  clientHeight = rc.bottom;
  EXPECT_TRUE(writeBMP24(binaryPath("home-" + name + ".bmp"), paintedWindow()));
}

class HomeJourney : public ::testing::Test {
 protected:
  // The main window is made once for the suite and left open, and a window another suite already
  // made is reused. A fixed 1400×900 keeps the layout, and so the button's place and the pictures,
  // the same on each run.
  static void SetUpTestSuite() {
    if (hwndMain) return;
    ASSERT_TRUE(createTestMainWindow());
    SetWindowPos(hwndMain, nullptr, 0, 0, 1400, 900, SWP_NOZORDER | SWP_NOMOVE);
  }
  void SetUp() override {
    useMainWindowSeam();  // also when another suite of this program made the window first
    // APPDATA points at a fresh folder, so settings are read and written there for this test only.
    SetEnvironmentVariableW(L"APPDATA", wideText(config.path()).c_str());
    appSettings = defaultSettings();
    // AutoSave on writes results beside the source without a save dialog.
    appSettings.AutoSave = true;
    proSettings = ProSettings{};
    copyRuntimeSettings();
    currentPage = Page::Home;
    converting = pdfBusy = false;
    clearSelectedFile();
    setEndpointOverrides({});
    // Dispatches whatever an earlier test left queued before this test starts.
    drain();
  }
  void TearDown() override {
    // Finishes a job a failed test left running; the endpoint overrides are process-wide and would
    // otherwise reach the next test.
    finishWork();
    setEndpointOverrides({});
    drain();
  }
  // Dispatches every queued message without blocking. A WM_QUIT is not dispatched but reported
  // through the return value.
  static bool drain() {
    MSG m;
    bool quit = false;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) quit = true;
      else DispatchMessageW(&m);
    }
    return quit;
  }
  // Pumps the window's messages until the conversion has ended (or 60 s).
  static void waitForTheEnd() {
    // converting only falls when the window handles the job's end message, so the loop has to
    // dispatch messages and not just sleep; the last drain takes what was posted after that.
    for (int i = 0; i < 6000 && converting; ++i) {
      drain();
      Sleep(10);
    }
    drain();
  }
  static void paint() { RedrawWindow(hwndMain, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
  static void clickConvert() {
    // A paint first, so homeConvertRect holds where the button is drawn now. The move comes before
    // the press, as with a real mouse, and both are sent, so they are handled before this returns.
    paint();
    const Rect r = homeConvertRect;
    SendMessageW(hwndMain, WM_MOUSEMOVE, 0, MAKELPARAM(r.X + r.W / 2, r.Y + r.H / 2));
    SendMessageW(hwndMain, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.X + r.W / 2, r.Y + r.H / 2));
  }
  DialogSeam recorder() {
    // Records every box and answers 1; no file dialog is set, since these journeys save without
    // asking.
    DialogSeam s;
    s.messageBox = [this](const MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return 1;
    };
    return s;
  }
  std::string source(const std::string& name) {
    std::string p = files.file(name);
    EXPECT_TRUE(writeFile(p, *readFile(sourcePath("tests/fixtures/documents/letter.docx"))));
    return p;
  }
  // Counts every entry of the temp folder, to show that a failure wrote nothing.
  size_t filesInFolder() const {
    return size_t(std::distance(std::filesystem::directory_iterator(toPath(files.path())), {}));
  }
  // The journey: the Explorer verb hands the file over, a click starts, the window takes the end.
  void convertFromExplorer(const std::string& path) {
    // The same arguments the Explorer verb passes: "cyrillic" selects the file and sets LatToCyr,
    // as the asserts check.
    handleExplorerArgs({"Dokvela.exe", "--action", "cyrillic", path});
    ASSERT_EQ(selectedFile, path);
    ASSERT_EQ(direction, Direction::LatToCyr);
    clickConvert();
    ASSERT_TRUE(converting);
    waitForTheEnd();
    ASSERT_FALSE(converting);
  }
  // Besides byte equality with a direct converter run, the document XML is compared with the
  // source's. The Latin word became Cyrillic and the paragraph and run counts match, so only the
  // text changed and not the structure.
  void expectConvertedCopy(const std::string& src, const std::string& saved, const std::string& original) {
    ASSERT_TRUE(std::filesystem::exists(toPath(saved))) << saved;
    const std::string out = *readFile(saved);
    EXPECT_EQ(out, *smartFileChecked(src, Direction::LatToCyr, SmartOptions{true, true, defaultRules()}, {}));
    const std::string before = zipEntry(original, "word/document.xml");
    const std::string after = zipEntry(out, "word/document.xml");
    EXPECT_NE(after.find("Тошкент"), std::string::npos);
    EXPECT_EQ(after.find("Toshkent"), std::string::npos);
    EXPECT_EQ(count(after, "<w:p>"), count(before, "<w:p>"));
    EXPECT_EQ(count(after, "<w:r>"), count(before, "<w:r>"));
    EXPECT_NE(after.find("<w:b/></w:rPr><w:t>Тош</w:t>"), std::string::npos) << "the bold run stays a run";
    EXPECT_EQ(*readFile(src), original) << "the source is untouched";
  }

  TempDir config;
  TempDir files;
  std::vector<std::string> boxes;
};

TEST_F(HomeJourney, LocalEngineSavesBesideTheSourceUnderAUniqueName) {
  ScopedDialogSeam s(recorder());
  writeScreen("empty");
  const std::string src = source("xat.docx");
  const std::string original = *readFile(src);
  convertFromExplorer(src);
  EXPECT_EQ(homeStatus, "Tayyor! Fayl muvaffaqiyatli saqlandi.");
  EXPECT_EQ(textStep, 3);
  EXPECT_EQ(textProgress, 100);
  const std::string saved = files.file(brandedDownloadName("xat_kirill.docx"));
  expectConvertedCopy(src, saved, original);
  writeScreen("success");

  const std::string first = *readFile(saved);
  // A second click converts the same file again and finds the result's name taken.
  clickConvert();
  waitForTheEnd();
  const NameParts n = splitExtension(saved);
  EXPECT_EQ(*readFile(n.Stem + " (1)" + n.Extension), first);
  EXPECT_EQ(*readFile(saved), first) << "the first result is not overwritten";
  EXPECT_TRUE(boxes.empty()) << boxes[0];
  EXPECT_EQ(proSettings.History[0].Action, "Transliteratsiya");
}

TEST_F(HomeJourney, ServicesThroughEndpointsFile) {
  ScopedDialogSeam s(recorder());
  DocServicesMock mock(false);
  // endpoints.json is written beside the settings file, and every service root in it names the
  // plain-HTTP mock.
  const std::string folder = pathString(toPath(settingsPath()).parent_path());
  nlohmann::json j = {{docServiceAPIHostKey, mock.root()}, {docServiceSiteRootKey, mock.root()},
                      {pptServiceSiteRootKey, mock.root()}, {tavrexaSiteRootKey, mock.root()},
                      {"trusted_hosts", "127.0.0.1"}};
  ASSERT_TRUE(writeFile(folder + "\\endpoints.json", j.dump()));
  ASSERT_TRUE(loadEndpointOverrides(folder + "\\endpoints.json"));
  // Smart off sends the conversion to the services instead of the local engine.
  proSettings.Smart = false;

  const std::string src = source("hisobot.docx");
  const std::string original = *readFile(src);
  convertFromExplorer(src);
  EXPECT_EQ(homeStatus, "Tayyor! Fayl muvaffaqiyatli saqlandi.");
  ASSERT_EQ(mock.uploads().size(), 1u);
  // One upload carries "cyril" as its field value for LatToCyr, and one download brings the result
  // back.
  EXPECT_EQ(mock.uploads()[0].FieldValue, "cyril");
  EXPECT_EQ(mock.downloads(), 1);
  expectConvertedCopy(src, files.file(brandedDownloadName("hisobot_kirill.docx")), original);
  EXPECT_TRUE(mock.problems().empty()) << mock.problems()[0];

  // A service failure: the error box, the error status, nothing written.
  const size_t before = filesInFolder();
  mock.reply = DocServicesMock::Reply::Status500;
  clickConvert();
  waitForTheEnd();
  EXPECT_EQ(homeStatus, "Tarjima vaqtida xatolik yuz berdi.");
  EXPECT_EQ(homeStatusKind, StatusKind::Error);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "O‘girish bajarilmadi:\n\nXizmat so‘rovni bajarmadi. Keyinroq qayta urinib ko‘ring.\n\n"
                      "Texnik ma’lumot: server HTTP 500 qaytardi: Internal Server Error");
  EXPECT_EQ(filesInFolder(), before);
  writeScreen("failure");

  // A slow reply, the window closed meanwhile: the job is cancelled quietly, nothing written.
  mock.reply = DocServicesMock::Reply::Slow;
  clickConvert();
  // Waits up to 0.5 s for step 2, so the picture shows a conversion under way and the close
  // arrives in the middle of the job.
  for (int i = 0; i < 50 && textStep < 2; ++i) {
    drain();
    Sleep(10);
  }
  paint();
  writeScreen("converting");
  // Closing the window during the job cancels it; waitForTheEnd then pumps until converting falls.
  SendMessageW(hwndMain, WM_CLOSE, 0, 0);
  waitForTheEnd();
  mock.releaseSlow = true;
  EXPECT_EQ(homeStatus, "Jarayon bekor qilindi");
  EXPECT_EQ(homeStatusKind, StatusKind::Info);
  // Still the single box from the earlier failure: the cancel adds none.
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(filesInFolder(), before);
  // workState is shared with the worker and read under its lock; after the cancel no job is held.
  std::lock_guard lock(workMu);
  EXPECT_FALSE(workState);
}

TEST_F(HomeJourney, BadInput) {
  ScopedDialogSeam s(recorder());
  const std::string fake = files.file("soxta.docx");
  ASSERT_TRUE(writeFile(fake, "bu oddiy matn, zip emas"));
  convertFromExplorer(fake);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "O‘girish bajarilmadi:\n\nFayl DOCX emas yoki buzilgan.\n\nTexnik ma’lumot: Not a zip archive");
  EXPECT_EQ(homeStatus, "Tarjima vaqtida xatolik yuz berdi.");

  const std::string gone = source("yoqolgan.docx");
  // The file is chosen while it exists and removed before the click, so the refusal happens at
  // start and converting never rises.
  handleExplorerArgs({"Dokvela.exe", "--action", "cyrillic", gone});
  writeScreen("chosen");
  std::filesystem::remove(toPath(gone));
  clickConvert();
  EXPECT_FALSE(converting);
  EXPECT_EQ(homeStatus, "Tanlangan faylni o‘qib bo‘lmadi.");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].rfind("Faylni o‘qib bo‘lmadi:\n", 0), 0u);
  // Only the fake source remains: the vanished file is gone, and nothing was written.
  EXPECT_EQ(filesInFolder(), 1u);
}

// The built program, started the way the Explorer verb starts it.
TEST(Program, ConvertsTheFileOfTheExplorerVerb) {
  // Under Wine the build folder is reached through drive Z:, with the slashes turned into
  // backslashes.
  std::string exe = "Z:" + binaryPath("Dokvela.exe");
  for (char& c : exe)
    if (c == '/') c = '\\';
  std::wstring wexe = wideText(exe);
  ASSERT_NE(GetFileAttributesW(wexe.c_str()), INVALID_FILE_ATTRIBUTES) << "Dokvela.exe is not built";
  TempDir config, files;
  std::filesystem::create_directories(toPath(config.file("Qorvanex")));
  // The program reads its settings from this folder under APPDATA; auto_save on saves the result
  // without a dialog.
  ASSERT_TRUE(writeFile(config.file("Qorvanex\\settings.json"), R"({"auto_save": true, "remember_last_folder": false})"));
  const std::string src = files.file("maktub.docx");
  ASSERT_TRUE(writeFile(src, *readFile(sourcePath("tests/fixtures/documents/letter.docx"))));
  const std::string target = files.file(brandedDownloadName("maktub_kirill.docx"));
  ASSERT_TRUE(writeFile(target, "old"));  // the plain name is taken: the result gets a number

  SetEnvironmentVariableW(L"APPDATA", wideText(config.path()).c_str());
  std::wstring cmd = L"\"" + wexe + L"\" --action cyrillic \"" + wideText(src) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(wexe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  HWND w = nullptr;
  // Waits up to 30 s for the window of this class and title to exist and be maximized.
  for (int i = 0; i < 3000 && !(w && IsZoomed(w)); ++i) {
    w = FindWindowW(L"QorvanexNativeWindowV7", L"Dokvela (Zentrova)");
    Sleep(10);
  }
  ASSERT_TRUE(w);
  Sleep(500);  // the first paint lays out the buttons
  RECT rc;
  GetClientRect(w, &rc);
  // The button is found by running the frame and home layouts again on the client size, the same
  // calculation the program paints by.
  const FrameGeometry g = frameGeometry(rc.right, rc.bottom);
  const HomeSplit split = homeSplit(g.page.X, g.page.Y, g.page.W, g.page.H, g.compact);
  const Rect b = homePanelLayout(split.panel.X, split.panel.Y, split.panel.W, split.panel.H, g.compact).convert;
  // Posted rather than sent, because the window belongs to another process; the test then waits on
  // the file instead.
  PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(b.X + b.W / 2, b.Y + b.H / 2));
  const NameParts n = splitExtension(target);
  const std::string numbered = n.Stem + " (1)" + n.Extension;
  // Waits up to 30 s for the numbered file, then pauses briefly before asking the program to
  // close.
  for (int i = 0; i < 3000 && !std::filesystem::exists(toPath(numbered)); ++i) Sleep(10);
  Sleep(300);
  PostMessageW(w, WM_CLOSE, 0, 0);
  // Gives the process 20 s to exit after WM_CLOSE.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  ASSERT_TRUE(std::filesystem::exists(toPath(numbered)));
  EXPECT_EQ(*readFile(numbered), *smartFileChecked(src, Direction::LatToCyr, SmartOptions{true, true, defaultRules()}, {}));
  // The file that held the plain name keeps its old content.
  EXPECT_EQ(*readFile(target), "old");
}

}  // namespace
