// Self-update under Wine, end to end: the built Dokvela.exe finds a newer signed build on the
// loopback mock (over http, allowed for the test settings' trusted host), its install button
// starts a copy of it as the helper, the program closes, and the helper swaps the executable
// and starts the new build (a stand-in that leaves a marker). Then the helper's refusals with the
// target held open and with a download changed after the check.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/base/fs.h"
#include "core/base/path.h"
#include "core/base/process.h"
#include "core/base/utf.h"
#include "core/shared/prompt_win.h"
#include "core/base/utf_win.h"
#include "paint/settings_page.h"
#include "core/update.h"
#include "paint/layout.h"
#include "tests/mock_update.h"
#include "tests/screen_capture_win.h"
#include "tests/test_env.h"
#include "tests/window_probe_win.h"

namespace {

std::string builtFile(std::string_view name) {
  std::string p = "Z:" + binaryPath(name);
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// The message box captioned "Dokvela" of one process, if it shows one.
HWND boxOf(DWORD pid) { return windowOf(pid, L"#32770", "Dokvela"); }

// Waits for that box, reads it and presses OK.
std::optional<std::string> takeBox(DWORD pid, int ms) {
  for (int i = 0; i < ms / 20; ++i) {
    if (HWND box = boxOf(pid)) {
      // The box fills in its text as it opens.
      std::string text;
      for (int j = 0; j < 3000 && (text = boxText(box)).empty(); ++j) Sleep(20);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      for (int j = 0; j < 100 && IsWindow(box); ++j) Sleep(20);
      return text;
    }
    Sleep(20);
  }
  return std::nullopt;
}

// The file's bytes once it exists whole (its writer may still hold it open at first).
std::optional<std::string> waitForContent(const std::string& path, int ms) {
  for (int i = 0; i < ms / 20; ++i) {
    if (auto bytes = readFile(path); bytes && !bytes->empty()) return *bytes;
    Sleep(20);
  }
  return std::nullopt;
}

struct Process {
  PROCESS_INFORMATION pi{};
  bool start(const std::string& exe, const std::vector<std::string>& args) {
    std::wstring line = wideText(windowsCommandLine(exe, args));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    return CreateProcessW(wideText(exe).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  }
  // The bounds given only end a test whose process never ends (a start and an end under Wine on a
  // busy machine may take many seconds).
  bool waitEnd(DWORD ms) { return WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0; }
  ~Process() {
    if (pi.hProcess) {
      if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    }
  }
};

// One update world: the program's folder, the configuration pointing at the mock, the
// temporary folder of downloads; the environment of started programs points at them.
class UpdateProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(GetFileAttributesW(wideText(builtFile("Dokvela.exe")).c_str()), INVALID_FILE_ATTRIBUTES);
    original = *readFile(builtFile("Dokvela.exe"));
    newBuild = *readFile(builtFile("update_marker_standin.exe"));
    ASSERT_TRUE(validWindowsPE(newBuild));
    mock.publish("/Dokvela.exe", newBuild, key);
    for (const char* d : {"app", "config\\Qorvanex", "tmp"}) std::filesystem::create_directories(toPath(root.file(d)));
    target = root.file("app\\Dokvela.exe");
    nlohmann::json endpoints = {{"update.url", mock.url("/Dokvela.exe")},
                                {"update.public_key", key.publicHex()},
                                {"trusted_hosts", "127.0.0.1"}};
    ASSERT_TRUE(writeFile(root.file("config\\Qorvanex\\endpoints.json"), endpoints.dump()));
    for (const wchar_t* v : {L"APPDATA", L"TMP", L"TEMP"}) {
      wchar_t buf[2048];
      DWORD n = GetEnvironmentVariableW(v, buf, 2048);
      saved.emplace_back(v, n ? std::optional<std::wstring>(buf) : std::nullopt);
    }
    SetEnvironmentVariableW(L"APPDATA", wideText(root.file("config")).c_str());
    SetEnvironmentVariableW(L"TMP", wideText(root.file("tmp")).c_str());
    SetEnvironmentVariableW(L"TEMP", wideText(root.file("tmp")).c_str());
  }
  void TearDown() override {
    for (auto& [name, value] : saved) SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
  }
  std::vector<std::string> downloads() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(toPath(root.file("tmp"))))
      if (pathString(e.path().filename()).starts_with("DokvelaUpdate-"))
        out.push_back(pathString(e.path() / "Dokvela.exe"));
    return out;
  }
  // A download as a check leaves it, with the helper beside it.
  std::string keptDownload(const std::string& bytes) {
    const std::string folder = root.file("tmp\\DokvelaUpdate-1");
    std::filesystem::create_directories(toPath(folder));
    const std::string file = folder + "\\Dokvela.exe";
    EXPECT_TRUE(writeFile(file, bytes));
    EXPECT_TRUE(writeFile(file + ".sig", key.sign(bytes)));
    EXPECT_TRUE(writeFile(folder + "\\update-helper.exe", original));
    return file;
  }

  TestSigningKey key = makeTestSigningKey();
  UpdateMock mock{false};
  TempDir root;
  std::string original, newBuild, target;
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved;
};

// Clicks a point of another process's window as the mouse would.
void clickAt(HWND w, const Rect& r) {
  const LPARAM at = MAKELPARAM(r.X + r.W / 2, r.Y + r.H / 2);
  PostMessageW(w, WM_MOUSEMOVE, 0, at);
  PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(w, WM_LBUTTONUP, 0, at);
  Sleep(700);  // the click's repaint lays out the next targets
}

TEST_F(UpdateProgram, FindsASignedBuildAndTheInstallButtonReplacesIt) {
  ASSERT_TRUE(writeFile(target, original));
  Process program;
  ASSERT_TRUE(program.start(target, {}));

  // The check at start-up (automatic updates are on by default) finds the different build.
  auto box = takeBox(program.pi.dwProcessId, 60000);
  ASSERT_TRUE(box) << "no box from the start-up check";
  EXPECT_EQ(*box, "Serverdagi fayl sizdagidan farq qiladi. Sozlamalar - Yangilanish bo‘limida ko‘rishingiz mumkin.");
  EXPECT_TRUE(mock.problems().empty()) << mock.problems()[0];
  auto kept = downloads();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(*readFile(kept[0]), newBuild);
  EXPECT_EQ(*readFile(kept[0] + ".sig"), key.sign(newBuild));

  // Settings, the update tab, the install button; the question is answered Yes.
  HWND window = FindWindowW(L"QorvanexNativeWindowV7", L"Dokvela (Zentrova)");
  ASSERT_TRUE(window);
  for (int i = 0; i < 3000 && !IsZoomed(window); ++i) Sleep(20);
  RECT rc;
  GetClientRect(window, &rc);
  const FrameGeometry g = frameGeometry(rc.right, rc.bottom);
  clickAt(window, sidebarItemRect(3, g.margin, g.margin, sidebarWidth, g.compact));
  clickAt(window, settingsTabRect(4, g.page.X, g.page.Y, g.page.W));
  const Rect body = settingsBodyRect(g.page.X, g.page.Y, g.page.W, g.page.H);
  clickAt(window, updateTabLayout(body.X, body.Y, body.W, body.H).install);
  HWND question = nullptr;
  for (int i = 0; i < 3000 && !(question = boxOf(program.pi.dwProcessId)); ++i) Sleep(20);
  ASSERT_TRUE(question) << "the install button asked nothing";
  std::string asked;
  for (int i = 0; i < 3000 && (asked = boxText(question)).empty(); ++i) Sleep(20);
  EXPECT_EQ(asked,
            "Natijalarni saqlaganingizni tekshiring.\nDastur yopilib, serverdagi EXE bilan almashtiriladi.\n\nDavom "
            "etilsinmi?");
  PostMessageW(question, WM_COMMAND, IDYES, 0);

  // The program closes; the helper, which waited for it, swaps and starts the new build.
  EXPECT_TRUE(program.waitEnd(120000)) << "the window did not close";
  EXPECT_EQ(*readFile(pathFolder(kept[0]) + "\\update-helper.exe"), original);
  auto marker = waitForContent(target + ".started", 40000);
  ASSERT_TRUE(marker) << "the new build was not started";
  EXPECT_EQ(*marker, "arguments: 0\n");
  EXPECT_EQ(*readFile(target), newBuild);
  EXPECT_EQ(*readFile(target + ".bak"), original);
  EXPECT_FALSE(std::filesystem::exists(toPath(target + ".update-new")));
}

// The window's client rectangle r as it is on the screen.
Picture onScreen(HWND w, const Rect& r) {
  POINT at{r.X, r.Y};
  ClientToScreen(w, &at);
  HDC screen = GetDC(nullptr);
  Picture p = capturePicture(screen, at.x, at.y, r.W, r.H);
  ReleaseDC(nullptr, screen);
  return p;
}

// A build without an update address (the default: no endpoints.json sets one) says on the
// update tab that updates are not set up, and offers no check: the button is disabled, a click
// on it changes nothing, no box, no download. The tab before and after the click is written to
// the screenshots.
TEST_F(UpdateProgram, WithoutAnAddressTheTabOffersNoCheck) {
  ASSERT_TRUE(writeFile(root.file("config\\Qorvanex\\endpoints.json"), "{}"));
  ASSERT_TRUE(writeFile(target, original));
  Process program;
  ASSERT_TRUE(program.start(target, {}));
  // The program's own main window (this test process may have one of the same class).
  HWND window = nullptr;
  // A program's start under Wine on a busy machine may take many seconds: the bounds here only end
  // a test whose program never shows its window.
  for (int i = 0; i < 3000 && !(window = windowOf(program.pi.dwProcessId, L"QorvanexNativeWindowV7")); ++i) Sleep(20);
  ASSERT_TRUE(window);
  for (int i = 0; i < 3000 && !IsZoomed(window); ++i) Sleep(20);
  Sleep(500);
  RECT rc;
  GetClientRect(window, &rc);
  const FrameGeometry g = frameGeometry(rc.right, rc.bottom);
  clickAt(window, sidebarItemRect(3, g.margin, g.margin, sidebarWidth, g.compact));
  clickAt(window, settingsTabRect(4, g.page.X, g.page.Y, g.page.W));
  const Rect body = settingsBodyRect(g.page.X, g.page.Y, g.page.W, g.page.H);
  const UpdateTabLayout tab = updateTabLayout(body.X, body.Y, body.W, body.H);
  const Rect whole{0, 0, rc.right, rc.bottom};
  EXPECT_TRUE(writeScreenshot("update-tab-no-address", onScreen(window, whole)));
  const Picture before = onScreen(window, tab.status);

  clickAt(window, tab.check);
  EXPECT_TRUE(writeScreenshot("update-tab-no-address-checked", onScreen(window, whole)));
  EXPECT_EQ(onScreen(window, tab.status).rgba, before.rgba) << "a disabled check button changed the tab";
  EXPECT_FALSE(boxOf(program.pi.dwProcessId));
  EXPECT_TRUE(downloads().empty());
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(program.waitEnd(120000));
}

TEST_F(UpdateProgram, HelperRefusesAChangedDownloadAndKeepsTheNewFileWhenTheSwapFails) {
  const std::string old = tinyWindowsPE(4096, 'o');
  ASSERT_TRUE(writeFile(target, old));
  const std::string download = keptDownload(newBuild);
  const std::string helper = pathFolder(download) + "\\update-helper.exe";
  const std::string digest = sha256Hex(newBuild);

  // Four arguments after "--apply-update": the helper ends at once and changes nothing.
  {
    Process p;
    ASSERT_TRUE(p.start(helper, {"--apply-update", download, target, "0"}));
    EXPECT_TRUE(p.waitEnd(120000));
    EXPECT_FALSE(boxOf(p.pi.dwProcessId));
    EXPECT_EQ(*readFile(target), old);
  }

  // The program held open: ten tries fail, the system's reason is shown, ".update-new" stays.
  // (Process id 0 names no process that can be opened: the old program has ended.)
  {
    HANDLE held = CreateFileW(wideText(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Process p;
    ASSERT_TRUE(p.start(helper, {"--apply-update", download, target, "0", digest}));
    auto box = takeBox(p.pi.dwProcessId, 60000);
    CloseHandle(held);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->rfind("Dastur almashtirilmadi: faylni almashtirib bo‘lmadi: " + target + ": ", 0), 0u) << *box;
    EXPECT_GT(box->size(), ("Dastur almashtirilmadi: faylni almashtirib bo‘lmadi: " + target + ": ").size())
        << "the system's reason";
    EXPECT_TRUE(p.waitEnd(120000));
    EXPECT_EQ(*readFile(target), old);
    EXPECT_EQ(*readFile(target + ".update-new"), newBuild);
    EXPECT_EQ(*readFile(target + ".bak"), old);
    EXPECT_FALSE(std::filesystem::exists(toPath(target + ".started")));
  }

  // The download changed after the check: refused, the program untouched.
  std::filesystem::remove(toPath(target + ".update-new"));
  ASSERT_TRUE(writeFile(download, newBuild + "x"));
  {
    Process p;
    ASSERT_TRUE(p.start(helper, {"--apply-update", download, target, "0", digest}));
    auto box = takeBox(p.pi.dwProcessId, 60000);
    ASSERT_TRUE(box);
    EXPECT_EQ(*box, "Yuklangan fayl o‘zgargan. Yangilanish bekor qilindi");
    EXPECT_TRUE(p.waitEnd(120000));
    EXPECT_EQ(*readFile(target), old);
    EXPECT_FALSE(std::filesystem::exists(toPath(target + ".update-new")));
    EXPECT_FALSE(std::filesystem::exists(toPath(target + ".started")));
  }
}

// A junction (mount point) at link leading to the folder target; false when the system makes
// none. The reparse data: tag, length, reserved, then the two names' offsets and lengths and the
// names themselves, each ended by a NUL.
bool makeJunction(const std::string& link, const std::string& target) {
  const std::wstring w = wideText(link);
  if (!CreateDirectoryW(w.c_str(), nullptr)) return false;
  const std::wstring sub = L"\\??\\" + wideText(target), print = wideText(target);
  const size_t names = (sub.size() + 1 + print.size() + 1) * sizeof(wchar_t);
  std::vector<BYTE> buf(16 + names);
  auto put16 = [&](size_t at, size_t v) { WORD x = WORD(v); memcpy(&buf[at], &x, 2); };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  memcpy(&buf[0], &tag, 4);
  put16(4, 8 + names);
  put16(8, 0);
  put16(10, sub.size() * sizeof(wchar_t));
  put16(12, (sub.size() + 1) * sizeof(wchar_t));
  put16(14, print.size() * sizeof(wchar_t));
  memcpy(&buf[16], sub.c_str(), (sub.size() + 1) * sizeof(wchar_t));
  memcpy(&buf[16 + (sub.size() + 1) * sizeof(wchar_t)], print.c_str(), (print.size() + 1) * sizeof(wchar_t));
  HANDLE h = CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  DWORD got = 0;
  const bool ok = h != INVALID_HANDLE_VALUE &&
                  DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buf.data(), DWORD(buf.size()), nullptr, 0, &got, nullptr);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (!ok) RemoveDirectoryW(w.c_str());
  return ok;
}

bool isReparsePoint(const std::string& path) {
  const DWORD a = GetFileAttributesW(wideText(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}
bool missing(const std::string& path) { return GetFileAttributesW(wideText(path).c_str()) == INVALID_FILE_ATTRIBUTES; }

// A link at `at` (in an existing folder) to the folder target: a junction where the system
// makes one. Wine makes none, but shows a Unix symbolic link as a reparse point, so there one
// is made with ln.
enum class LinkKind { None, Junction, UnixLink };
LinkKind makeLink(const std::string& at, const std::string& target) {
  if (makeJunction(at, target)) return LinkKind::Junction;
  using UnixName = char*(CDECL*)(LPCWSTR);
  auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return LinkKind::None;
  auto unixPath = [&](const std::string& windowsPath) {
    char* n = unixName(wideText(windowsPath).c_str());
    std::string out = n ? n : "";
    if (n) HeapFree(GetProcessHeap(), 0, n);
    return out;
  };
  const std::string from = unixPath(target), folder = unixPath(pathFolder(at));
  Process ln;
  if (from.empty() || folder.empty() || !ln.start("Z:\\bin\\ln", {"-s", from, folder + "/" + pathBaseName(at)}))
    return LinkKind::None;
  // Wine's handle of a Unix process may signal before the program has run; the bound only ends a
  // link that never comes.
  for (int i = 0; i < 3000 && !isReparsePoint(at); ++i) Sleep(20);
  return isReparsePoint(at) ? LinkKind::UnixLink : LinkKind::None;
}

// Links named like a download's folder, or inside one, lead to the user's own files: the
// clean-up never removes what they lead to (the C++ library's remove_all of this build follows
// them and empties and removes that folder), and removes a junction itself.
TEST(UpdateCleanUp, RemovesJunctionsAndLinksNotWhatTheyLeadTo) {
  TempDir temp, outside;
  ASSERT_TRUE(writeFile(outside.file("keep.txt"), "mine"));
  std::filesystem::create_directories(toPath(outside.file("sub")));
  ASSERT_TRUE(writeFile(outside.file("sub\\deep.txt"), "mine too"));
  const std::string stale = temp.file("DokvelaUpdate-9");
  std::filesystem::create_directories(toPath(stale));
  ASSERT_TRUE(writeFile(stale + "\\Dokvela.exe", "old"));
  const std::string links[] = {temp.file("DokvelaUpdate-linked"), stale + "\\linked"};
  LinkKind kind = LinkKind::None;
  for (const auto& l : links) {
    kind = makeLink(l, outside.path());
    if (kind == LinkKind::None) GTEST_SKIP() << "this system makes no junction or link here: " << l;
    ASSERT_EQ(readFile(l + "\\keep.txt").value_or("(none)"), "mine") << "the link leads to the folder: " << l;
  }

  removeStaleUpdateFolders(temp.path());
  EXPECT_EQ(readFile(outside.file("keep.txt")).value_or("(removed)"), "mine");
  EXPECT_EQ(readFile(outside.file("sub\\deep.txt")).value_or("(removed)"), "mine too");
  EXPECT_TRUE(missing(stale + "\\Dokvela.exe"));
  if (kind == LinkKind::Junction) {
    for (const auto& l : links) EXPECT_TRUE(missing(l)) << l;
    EXPECT_TRUE(missing(stale));
  }
  // Wine 8 cannot remove a Unix link to a folder that holds files (it reports the folder as not
  // empty): there the link stays, and nothing behind it is touched.
}

}  // namespace
