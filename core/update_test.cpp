// Self-update against the TLS mock of the maker's server, with the operating system replaced by
// recorders: the download and its checks, the check's outcomes on the update tab, the install
// button and the helper mode.
#include "core/update.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/path.h"
#include "core/base/uitask.h"
#include "core/shared/dialogs.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "tests/fake_window.h"
#include "tests/mock_update.h"
#include "tests/test_env.h"

using namespace std::chrono_literals;

namespace {

// The close message that downloadUpdate posts; the install test compares takePosted() against it.
constexpr uint32_t wmClose = 0x0010;

// The operating system as the update sees it: the running program's file, its id, the programs
// it starts, the old process's wait and the swap, all recorded.
struct FakeSystem {
  struct Started {
    std::string program;
    std::vector<std::string> args;
  };
  std::string exe;
  ProcessWait wait{ProcessWait::Ended};
  // Every waitForExit call's pid and time limit, so the helper tests can check 4242 and 30000 ms.
  std::vector<std::pair<uint32_t, std::chrono::milliseconds>> waits;
  std::vector<Started> started;
  int failMoves{0};  // the first n moves fail
  // Counts every replace call, failed or not. With failMoves at 2, the third call is the first to
  // reach replaceFile.
  int moves{0};
  // The pauses between swap attempts are recorded instead of slept, so ten failed swaps take no
  // time.
  std::vector<std::chrono::milliseconds> sleeps;
  UpdateSource source;

  // Installs every hook in the global table. The hooks capture this, so the FakeSystem must
  // outlive every call into the update code.
  FakeSystem() {
    auto& s = updateHooks();
    s.exePath = [this]() -> Result<std::string> { return exe; };
    // A fixed id, so the helper's command line can be compared word for word.
    s.processId = [] { return 4242u; };
    s.start = [this](const std::string& program, const std::vector<std::string>& args) -> Status {
      started.push_back({program, args});
      return {};
    };
    s.waitForExit = [this](uint32_t pid, std::chrono::milliseconds d) {
      waits.emplace_back(pid, d);
      return wait;
    };
    s.replace = [this](const std::string& from, const std::string& to) -> Status {
      if (++moves <= failMoves) return fail("faylni almashtirib bo‘lmadi: " + to + ": Access is denied");
      return replaceFile(from, to, true);
    };
    s.sleep = [this](std::chrono::milliseconds d) { sleeps.push_back(d); };
    s.source = [this] { return source; };
  }
  // Resets the global hooks, so one test's recorders never reach the next test.
  ~FakeSystem() { updateHooks() = {}; }
};

struct Box {
  std::string text;
  unsigned flags;
};

class Update : public ::testing::Test {
 protected:
  // The update tab's state is global, so each test resets it here. The setup writes the running
  // program and publishes a signed newBuild at /Dokvela.exe, so a default check finds a different
  // build.
  void SetUp() override {
    updateBusy = false;
    updatePath.clear();
    updateHash.clear();
    updateStatus.clear();
    converting = pdfBusy = false;
    // Clears any trusted hosts a test added, so plain http is refused again.
    setEndpointOverrides({});
    sys.exe = app.file("Dokvela.exe");
    ASSERT_TRUE(writeFile(sys.exe, running));
    mock.publish("/Dokvela.exe", newBuild, key);
    sys.source = sourceFor("/Dokvela.exe");
  }
  void TearDown() override { setEndpointOverrides({}); }

  // Aims a source at the mock: its CA file makes the mock's TLS certificate accepted, and 20 s
  // keeps a hung test short.
  UpdateSource sourceFor(std::string_view path) {
    UpdateSource s;
    s.URL = mock.url(path);
    s.PublicKey = key.publicHex();
    s.TempDir = temp.path();
    s.CAFile = mock.caFile();
    s.Timeout = 20s;
    return s;
  }
  // Lists every download folder in the test's temporary folder; most tests expect this list to be
  // empty after a failure.
  std::vector<std::string> updateFolders() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(toPath(temp.path())))
      if (pathString(e.path().filename()).starts_with("DokvelaUpdate-")) out.push_back(pathString(e.path()));
    return out;
  }
  // Yes/no questions are counted apart from other boxes. A "no" answer returns a code other than
  // answerYes, which confirm treats as a refusal.
  DialogSeam recorder(bool answer = true) {
    DialogSeam d;
    d.messageBox = [this, answer](const MessageBoxRequest& r) {
      if (r.flags == mbYesNoQuestion) {
        questions.push_back(r.text);
        return answer ? answerYes : 7;
      }
      boxes.push_back({r.text, r.flags});
      return 1;
    };
    return d;
  }
  // A whole check as the update tab starts it.
  void check(bool atStartup = false) {
    // Runs a full check as the button does: the background task first, then the UI task it posted.
    checkUpdate(atStartup);
    window.runBackgroundTasks();
    window.runUITasks();
  }

  TestSigningKey key = makeTestSigningKey();
  UpdateMock mock{true};
  TempDir temp, app;
  // running is larger than newBuild; the full-disk test asserts this and relies on it to place its
  // file-size limits.
  const std::string running = tinyWindowsPE(4096, 'o');
  const std::string newBuild = tinyWindowsPE(3000, 'n');
  FakeSystem sys;
  FakeWindow window;
  std::vector<Box> boxes;
  std::vector<std::string> questions;
};

TEST(UpdateVerify, WindowsExecutableForm) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  std::string noMZ = tinyWindowsPE(1024);
  noMZ[0] = 'Z';
  std::string noPE = tinyWindowsPE(1024);
  noPE[129] = 'X';
  // The third argument is the PE header offset in a 1024-byte file. An offset of 1017 passes
  // because 1017 + 6 = 1023 is below 1024, while 1018 + 6 = 1024 equals the size and fails.
  // 0xFFFFFFFA fails because adding 6 wraps a 32-bit sum to 0.
  const Case cases[] = {
      {tinyWindowsPE(1024), true},
      {tinyWindowsPE(64, 'x', 40), true},  // 64 bytes are enough
      {std::string("MZ") + std::string(61, 'x'), false},  // 63 bytes
      {noMZ, false},
      {noPE, false},
      {tinyWindowsPE(1024, 'x', 1017), true},         // the file is just longer than offset + 6
      {tinyWindowsPE(1024, 'x', 1018), false},        // offset + 6 is the size
      {tinyWindowsPE(1024, 'x', 5000), false},        // past the end
      {tinyWindowsPE(1024, 'x', 0xFFFFFFFAu), false},  // + 6 wraps to 0 in 32 bits
      {tinyWindowsPE(1024, 'x', 0xFFFFFFFFu), false},
  };
  for (const auto& c : cases) EXPECT_EQ(validWindowsPE(c.bytes), c.valid) << c.bytes.size();
}

TEST(UpdateVerify, DigestsKeysAndSignatures) {
  // The standard SHA-256 test vector for "abc".
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  Sha256Stream s;
  s.update("a");
  s.update("bc");
  EXPECT_EQ(s.hexDigest(), sha256Hex("abc"));
  // Digest comparison ignores case, but two empty digests never count as equal.
  EXPECT_TRUE(sameDigest("BA7816BF", "ba7816bf"));
  EXPECT_FALSE(sameDigest("", ""));

  const TestSigningKey k = makeTestSigningKey(), other = makeTestSigningKey();
  const std::string file = tinyWindowsPE(2000);
  std::string upper = k.publicHex();
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(verifyUpdateSignature(file, k.sign(file), k.publicHex()));
  // The public key may have surrounding whitespace and upper-case letters.
  EXPECT_TRUE(verifyUpdateSignature(file, k.sign(file), " " + upper + "\n"));
  EXPECT_EQ(verifyUpdateSignature(file, other.sign(file), k.publicHex()).error().message(), updateSignatureError);
  EXPECT_EQ(verifyUpdateSignature(file + "x", k.sign(file), k.publicHex()).error().message(), updateSignatureError);
  // A signature one byte short is refused with the same error as a wrong one.
  EXPECT_EQ(verifyUpdateSignature(file, k.sign(file).substr(0, 63), k.publicHex()).error().message(),
            updateSignatureError);
  EXPECT_EQ(verifyUpdateSignature(file, k.sign(file), "").error().message(),
            "Yangilanish imzosini tekshiradigan ochiq kalit sozlanmagan");
  // A key that is too short, too long, or contains non-hexadecimal characters is refused.
  for (std::string bad : {k.publicHex().substr(2), k.publicHex() + "00", "zz" + k.publicHex().substr(2)})
    EXPECT_EQ(parseUpdatePublicKey(bad).error().message(), "Yangilanish imzosining ochiq kaliti noto‘g‘ri") << bad;

  const std::string digest = sha256Hex(file);
  EXPECT_TRUE(verifyKeptDownload(file, k.sign(file), digest, k.publicHex()));
  // Every way a kept download can fail to verify, whether changed bytes, another key's signature,
  // no key or no signature, gives the same updateChangedError.
  for (auto [bytes, sig, hash, pub] : {std::tuple{file + "x", k.sign(file), digest, k.publicHex()},
                                       std::tuple{file, other.sign(file), digest, k.publicHex()},
                                       std::tuple{file, k.sign(file), digest, std::string()},
                                       std::tuple{file, std::string(), digest, k.publicHex()}})
    EXPECT_EQ(verifyKeptDownload(bytes, sig, hash, pub).error().message(), updateChangedError);
}

TEST_F(Update, DownloadsTheSignedBuildAndKeepsItWithItsSignature) {
  // The second path reaches the file through five redirects, the most updateClient allows.
  for (const char* path : {"/Dokvela.exe", "/hop/5/Dokvela.exe"}) {
    auto dl = fetchDirectProgram(sourceFor(path));
    ASSERT_TRUE(dl) << path << ": " << dl.error().message();
    EXPECT_EQ(pathBaseName(dl->Path), "Dokvela.exe");
    // The download's folder sits directly in the temporary folder.
    EXPECT_EQ(pathFolder(dl->Path), pathString(toPath(temp.path()) / toPath(pathBaseName(pathFolder(dl->Path)))));
    EXPECT_TRUE(pathBaseName(pathFolder(dl->Path)).starts_with("DokvelaUpdate-"));
    EXPECT_EQ(*readFile(dl->Path), newBuild);
    EXPECT_EQ(*readFile(dl->Path + ".sig"), key.sign(newBuild));
    EXPECT_EQ(dl->Hash, sha256Hex(newBuild));
    removeUpdateFolder(dl->Path);
  }
  EXPECT_TRUE(updateFolders().empty());
  EXPECT_TRUE(mock.problems().empty()) << mock.problems()[0];
  // The signature is requested last, after the body has passed its checks.
  EXPECT_EQ(mock.paths().back(), "/Dokvela.exe.sig");

  // The smallest size accepted.
  mock.publish("/exact/Dokvela.exe", tinyWindowsPE(1024), key);
  // 1024 bytes is accepted, while the 1023-byte file in the next test is refused for its size.
  auto exact = fetchDirectProgram(sourceFor("/exact/Dokvela.exe"));
  ASSERT_TRUE(exact) << exact.error().message();
}

TEST_F(Update, EveryFailedDownloadSaysWhyAndLeavesNoFolder) {
  const TestSigningKey stranger = makeTestSigningKey();
  mock.publish("/small/Dokvela.exe", tinyWindowsPE(1023), key);
  mock.publish("/pastend/Dokvela.exe", tinyWindowsPE(2048, 'x', 4000), key);
  mock.publish("/wrap/Dokvela.exe", tinyWindowsPE(2048, 'x', 0xFFFFFFFFu), key);
  mock.publish("/text/Dokvela.exe", std::string(2048, 't'), key);
  mock.publish("/badsig/Dokvela.exe", newBuild, stranger);
  mock.put("/nosig/Dokvela.exe", newBuild);
  mock.put("/shortsig/Dokvela.exe", newBuild);
  mock.put("/shortsig/Dokvela.exe.sig", key.sign(newBuild).substr(0, 63));
  // The mock's big body is 64 MiB, far over the 1 MiB limit each case sets.
  mock.bigSize = 64u << 20;

  struct Case {
    std::string path;
    std::string error;
  };
  // Each case must fail with exactly this message, and no case may leave a download folder behind.
  const Case cases[] = {
      {"/small/Dokvela.exe", "EXE hajmi noto‘g‘ri"},
      {"/big/Dokvela.exe", "EXE hajmi noto‘g‘ri"},
      {"/status/404/Dokvela.exe", "HTTP 404"},
      {"/status/500/Dokvela.exe", "HTTP 500"},
      {"/hop/6/Dokvela.exe", "HTTPS qayta yo‘naltirish noto‘g‘ri"},
      {"/tohttp/Dokvela.exe", "HTTPS qayta yo‘naltirish noto‘g‘ri"},
      {"/pastend/Dokvela.exe", "Yuklangan fayl Windows EXE emas"},
      {"/wrap/Dokvela.exe", "Yuklangan fayl Windows EXE emas"},
      {"/text/Dokvela.exe", "Yuklangan fayl Windows EXE emas"},
      {"/badsig/Dokvela.exe", "Yangilanish imzosi tasdiqlanmadi"},
      {"/shortsig/Dokvela.exe", "Yangilanish imzosi tasdiqlanmadi"},
      {"/nosig/Dokvela.exe", "Yangilanish imzosini yuklab bo‘lmadi: HTTP 404"},
  };
  for (const auto& c : cases) {
    UpdateSource s = sourceFor(c.path);
    s.MaxBytes = 1 << 20;  // the upper limit, made small: the big body has 64 MiB
    auto dl = fetchDirectProgram(s);
    ASSERT_FALSE(dl) << c.path;
    EXPECT_EQ(dl.error().message(), c.error) << c.path;
    EXPECT_TRUE(updateFolders().empty()) << c.path;
  }
  // Fewer than half of the big body's bytes were sent, so the download stopped early instead of
  // reading the whole reply and refusing it afterwards.
  EXPECT_LT(mock.bigSent.load(), mock.bigSize / 2) << "the big body is cut off, not read to its end";

  // A reply that stalls in its body ends with the time-out, and its half-written file goes.
  UpdateSource stalled = sourceFor("/stall/Dokvela.exe");
  // A short time-out, so the stalled body ends the download quickly.
  stalled.Timeout = 1s;
  auto dl = fetchDirectProgram(stalled);
  mock.releaseStall = true;
  ASSERT_FALSE(dl);
  EXPECT_NE(dl.error().message().find("vaqti tugadi"), std::string::npos) << dl.error().message();
  EXPECT_TRUE(updateFolders().empty());
  EXPECT_TRUE(mock.problems().empty()) << mock.problems()[0];
}

TEST_F(Update, NoKeyOrNoHttpsMeansNoDownloadAtAll) {
  UpdateSource noKey = sourceFor("/Dokvela.exe");
  noKey.PublicKey = "";
  // Both the missing key and the plain-http address are refused before any request, so the mock
  // records no paths.
  EXPECT_EQ(fetchDirectProgram(noKey).error().message(), "Yangilanish imzosini tekshiradigan ochiq kalit sozlanmagan");
  UpdateSource plain = sourceFor("/Dokvela.exe");
  plain.URL = "http://127.0.0.1:1/Dokvela.exe";
  EXPECT_EQ(fetchDirectProgram(plain).error().message(), "Yangilanish manzili https emas: http://127.0.0.1:1/Dokvela.exe");
  EXPECT_TRUE(mock.paths().empty());

  // A trusted test host may be reached over plain http (the Windows-side tests' mock).
  EXPECT_FALSE(updateAddressAllowed("http://127.0.0.1:1/x"));
  // Only the listed host is trusted: localhost is still refused, and ftp is refused even for the
  // trusted host.
  setEndpointOverrides({{"trusted_hosts", "127.0.0.1"}});
  EXPECT_TRUE(updateAddressAllowed("http://127.0.0.1:1/x"));
  EXPECT_FALSE(updateAddressAllowed("http://localhost:1/x"));
  EXPECT_FALSE(updateAddressAllowed("ftp://127.0.0.1/x"));
  // The scheme is matched without regard to case.
  EXPECT_TRUE(updateAddressAllowed("HTTPS://updates.example/Dokvela.exe"));
}

TEST_F(Update, CheckFromTheButtonKeepsADifferentBuild) {
  ScopedDialogSeam d(recorder());
  checkUpdate(false);
  // The tab shows the checking state as soon as the button is pressed, before the background task
  // has run.
  EXPECT_TRUE(updateBusy);
  EXPECT_EQ(updateStatus, "Serverdagi dastur tekshirilmoqda...");
  checkUpdate(false);  // a second click while the check runs
  // The second click queued no second task.
  EXPECT_EQ(window.background.size(), 1u);
  window.runBackgroundTasks();
  EXPECT_TRUE(updateBusy) << "only the UI task ends the check";
  window.runUITasks();
  EXPECT_FALSE(updateBusy);
  EXPECT_EQ(updateStatus,
            "Serverda sizdagidan farqli dastur nusxasi mavjud. O‘rnatish tugmasi orqali almashtirishingiz mumkin.\n"
            "Versiya raqami bir xil bo‘lishi mumkin; fayl tarkibi solishtirildi.");
  ASSERT_EQ(updateFolders().size(), 1u);
  EXPECT_EQ(pathFolder(updatePath), updateFolders()[0]);
  EXPECT_EQ(*readFile(updatePath), newBuild);
  EXPECT_EQ(updateHash, sha256Hex(newBuild));
  EXPECT_TRUE(boxes.empty()) << "the button's check shows no box";
  // At least two repaints: one for the checking state and one for the outcome.
  EXPECT_GE(window.repaints, 2);

  // A new check first discards the kept download; a failure then keeps nothing.
  const std::string kept = updatePath;
  // The next check points at a 404 address, so it must fail.
  sys.source = sourceFor("/status/404/Dokvela.exe");
  checkUpdate(false);
  // checkUpdate removes the kept download before its background task runs.
  EXPECT_TRUE(updatePath.empty());
  EXPECT_FALSE(std::filesystem::exists(toPath(pathFolder(kept))));
  window.runBackgroundTasks();
  window.runUITasks();
  EXPECT_EQ(updateStatus, "Tekshirish bajarilmadi: HTTP 404");
  EXPECT_TRUE(updatePath.empty());
  EXPECT_TRUE(updateFolders().empty());
}

TEST_F(Update, CheckAtStartUpTellsOfADifferentBuild) {
  ScopedDialogSeam d(recorder());
  proSettings.AutoUpdate = true;
  proSettings.UpdateURL = "https://updates.example/Dokvela.exe";
  // The address here only passes the start-up gate; the download itself goes to the mock through
  // the source hook.
  checkUpdateAtStartup();
  window.runBackgroundTasks();
  window.runUITasks();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Serverdagi fayl sizdagidan farq qiladi. Sozlamalar - Yangilanish bo‘limida ko‘rishingiz mumkin.");
  // messageBox adds mbTopmost to the information icon that finishUpdateCheck passes.
  EXPECT_EQ(boxes[0].flags, mbIconInformation | mbTopmost);
  EXPECT_FALSE(updatePath.empty());

  // Off, or without an address, nothing starts.
  updatePath.clear();
  // Switched off, or with an address of only a space (which trims to empty), the start-up check
  // never starts.
  for (auto [on, url] : {std::pair{false, std::string("https://updates.example/Dokvela.exe")}, std::pair{true, std::string(" ")}}) {
    proSettings.AutoUpdate = on;
    proSettings.UpdateURL = url;
    checkUpdateAtStartup();
    EXPECT_FALSE(updateBusy);
    EXPECT_TRUE(window.background.empty());
  }
}

TEST_F(Update, SameBuildEmptyAddressStaleFoldersAndAnUnreadableProgram) {
  ScopedDialogSeam d(recorder());
  // Left by earlier checks: removed at the start of this one. Other folders stay.
  std::filesystem::create_directories(toPath(temp.file("DokvelaUpdate-77")));
  ASSERT_TRUE(writeFile(temp.file("DokvelaUpdate-77/Dokvela.exe"), "old"));
  std::filesystem::create_directories(toPath(temp.file("other")));

  // The running program is made identical to the published build.
  ASSERT_TRUE(writeFile(sys.exe, newBuild));
  // A start-up check that finds the same build shows no box.
  check(true);
  EXPECT_EQ(updateStatus, "Sizdagi fayl serverdagi nusxa bilan bir xil.");
  EXPECT_TRUE(updatePath.empty());
  EXPECT_TRUE(updateFolders().empty());
  EXPECT_TRUE(std::filesystem::exists(toPath(temp.file("other"))));
  EXPECT_TRUE(boxes.empty());

  // A running program that cannot be read makes the check fail, and the download folder is
  // removed.
  sys.exe = app.file("gone.exe");
  check();
  EXPECT_EQ(updateStatus.rfind("Tekshirish bajarilmadi: faylni ochib bo‘lmadi: ", 0), 0u) << updateStatus;
  EXPECT_TRUE(updateFolders().empty());

}

// A check that throws or cannot start at all ends as a failed one: the tab can check again.
TEST_F(Update, ACheckThatThrowsOrCannotStartEnds) {
  ScopedDialogSeam d(recorder());
  // A throwing hook exercises runWork's error path; the error's own wording becomes the status.
  updateHooks().exePath = []() -> Result<std::string> { throw std::bad_alloc(); };
  check();
  EXPECT_FALSE(updateBusy);
  EXPECT_EQ(updateStatus, "Tekshirish bajarilmadi: Xotira yetmadi: kompyuterda bo‘sh xotira kam. Boshqa dasturlarni "
                          "yopib, qayta urinib ko‘ring.");

  // The fake window refuses to start background work, which exercises the path where the work
  // never starts.
  window.noThreads = true;
  check();
  EXPECT_FALSE(updateBusy);
  EXPECT_EQ(updateStatus, "Tekshirish bajarilmadi: Ishni boshlab bo‘lmadi: kompyuterda bo‘sh xotira yoki resurs yetmadi.");

  window.noThreads = false;
  // With the hook restored, an ordinary check must work again, which shows that updateBusy was
  // cleared by both failures.
  updateHooks().exePath = [this]() -> Result<std::string> { return sys.exe; };
  check();
  EXPECT_EQ(updateStatus, updateDifferentText);
  EXPECT_TRUE(boxes.empty());
}

// A build without an update address (the default) never says that an address is connected, and
// its check button says why nothing can be checked.
TEST_F(Update, WithoutAnAddressTheTabSaysUpdatesAreNotSetUp) {
  // With an address set, the tab shows the ready text.
  proSettings.UpdateURL = "https://updates.example/Dokvela.exe";
  EXPECT_EQ(updateTabStatus(), "Yangilanish manzili avtomatik ulangan. Tekshirish tugmasini bosing.");
  proSettings.UpdateURL = " ";
  EXPECT_EQ(updateTabStatus(), "Yangilanish manzili dasturning ushbu versiyasida sozlanmagan.");

  // The source hook, not the setting, is what checkUpdate reads; an empty URL stops it before any
  // work.
  sys.source.URL = "";
  const int repaints = window.repaints;
  checkUpdate(false);
  EXPECT_FALSE(updateBusy);
  EXPECT_TRUE(window.background.empty()) << "nothing is downloaded";
  EXPECT_EQ(updateTabStatus(), "Tekshirish bajarilmadi: Yangilanish manzili dasturning ushbu versiyasida sozlanmagan");
  EXPECT_GT(window.repaints, repaints);
}

// Links named like a download's folder, or lying inside one, lead to the user's own files: the
// clean-up removes the links themselves and leaves what they point to.
TEST_F(Update, CleanUpRemovesLinksNotWhatTheyPointTo) {
  namespace fs = std::filesystem;
  ScopedDialogSeam d(recorder());
  TempDir outside;
  ASSERT_TRUE(writeFile(outside.file("keep.txt"), "mine"));
  fs::create_directories(toPath(outside.file("sub")));
  ASSERT_TRUE(writeFile(outside.file("sub/deep.txt"), "mine too"));
  const std::string linked = temp.file("DokvelaUpdate-linked");
  const std::string stale = temp.file("DokvelaUpdate-9");
  // One link carries the prefix itself. The stale folder holds a link to a folder and a link to a
  // file, all pointing at user files outside.
  fs::create_directory_symlink(toPath(outside.path()), toPath(linked));
  fs::create_directories(toPath(stale));
  fs::create_directory_symlink(toPath(outside.path()), toPath(stale + "/folder"));
  fs::create_symlink(toPath(outside.file("keep.txt")), toPath(stale + "/file"));
  // symlink_status does not follow links, so a dangling link still counts as present.
  auto gone = [](const std::string& p) { return fs::symlink_status(toPath(p)).type() == fs::file_type::not_found; };
  auto outsideIntact = [&] {
    return readFile(outside.file("keep.txt")) == std::string("mine") &&
           readFile(outside.file("sub/deep.txt")) == std::string("mine too");
  };

  // An identical build keeps nothing, so only the stale-folder clean-up runs.
  ASSERT_TRUE(writeFile(sys.exe, newBuild));  // the same build: the check keeps nothing
  check();
  EXPECT_EQ(updateStatus, "Sizdagi fayl serverdagi nusxa bilan bir xil.");
  EXPECT_TRUE(gone(linked));
  EXPECT_TRUE(gone(stale));
  EXPECT_TRUE(outsideIntact());

  // A kept download whose folder has become a link: forgetting it removes only the link.
  fs::create_directory_symlink(toPath(outside.path()), toPath(linked));
  // The kept path's parent is a link named like a download folder; only the link may go.
  removeUpdateFolder(linked + "/Dokvela.exe");
  EXPECT_TRUE(gone(linked));
  EXPECT_TRUE(outsideIntact());
}

TEST_F(Update, InstallStartsTheHelperWithFiveArgumentsAndCloses) {
  check();
  ASSERT_FALSE(updatePath.empty());
  const std::string helper = pathString(toPath(pathFolder(updatePath)) / "update-helper.exe");
  {
    // Answering no means nothing is started and the window is not closed.
    ScopedDialogSeam d(recorder(false));  // "No"
    downloadUpdate();
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(sys.started.empty());
  }
  {
    // While a PDF job runs, the error box appears before any question is asked.
    pdfBusy = true;
    ScopedDialogSeam d(recorder());
    downloadUpdate();
    pdfBusy = false;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Avval ishlayotgan jarayonni tugating");
    EXPECT_EQ(questions.size(), 1u) << "no question while a job runs";
    EXPECT_TRUE(sys.started.empty());
  }
  // Drops anything posted earlier, so only the install's close message is compared below.
  window.takePosted();
  ScopedDialogSeam d(recorder());
  downloadUpdate();
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[1], "Natijalarni saqlaganingizni tekshiring.\nDastur yopilib, serverdagi EXE bilan almashtiriladi.\n\nDavom etilsinmi?");
  ASSERT_EQ(sys.started.size(), 1u);
  EXPECT_EQ(sys.started[0].program, helper);
  EXPECT_EQ(sys.started[0].args,
            (std::vector<std::string>{"--apply-update", updatePath, sys.exe, "4242", sha256Hex(newBuild)}));
  EXPECT_EQ(*readFile(helper), running) << "the helper is a copy of the running program";
  EXPECT_EQ(window.takePosted(), (std::vector<std::pair<uint32_t, uintptr_t>>{{wmClose, 0}}));
  // Only the earlier busy-job box was shown; a successful install adds none.
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(Update, InstallRefusesADownloadChangedSinceTheCheck) {
  check();
  ASSERT_FALSE(updatePath.empty());
  ScopedDialogSeam d(recorder());
  std::string changed = newBuild;
  // Flips one bit in the middle of the file; the size stays the same, so only the digest and
  // signature can catch the change.
  changed[2000] ^= 1;
  ASSERT_TRUE(writeFile(updatePath, changed));
  window.takePosted();
  downloadUpdate();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Yuklangan fayl o‘zgargan. Yangilanish bekor qilindi");
  EXPECT_TRUE(sys.started.empty());
  // A refused install must not post the close message.
  EXPECT_TRUE(window.takePosted().empty()) << "the program stays open";

  // Nothing at all while a check runs or with nothing kept.
  boxes.clear();
  // Both guards return before any question or box.
  updateBusy = true;
  downloadUpdate();
  updateBusy = false;
  updatePath.clear();
  downloadUpdate();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(questions.size(), 1u);
}

// The helper's world: the download with its signature in its folder, the program to replace.
class UpdateHelper : public Update {
 protected:
  void SetUp() override {
    Update::SetUp();
    // The folder name carries the prefix, as a real download's folder would.
    download = temp.file("DokvelaUpdate-5");
    std::filesystem::create_directories(toPath(download));
    download += "/Dokvela.exe";
    ASSERT_TRUE(writeFile(download, newBuild));
    ASSERT_TRUE(writeFile(download + ".sig", key.sign(newBuild)));
  }
  bool helper(std::vector<std::string> args) { return runUpdateHelper(args); }
  std::vector<std::string> line(std::string digest) {
    // The arguments as runUpdateHelper receives them, with the program name first.
    return {"update-helper.exe", "--apply-update", download, sys.exe, "4242", digest};
  }
  void expectUntouched() {
    EXPECT_EQ(*readFile(sys.exe), running);
    EXPECT_FALSE(std::filesystem::exists(toPath(sys.exe + ".update-new")));
    EXPECT_TRUE(sys.started.empty());
  }
  std::string download;
};

TEST_F(UpdateHelper, NormalStartsAndBadCommandLines) {
  ScopedDialogSeam d(recorder());
  // Without --apply-update as the first argument, the process starts normally.
  EXPECT_FALSE(helper({"Dokvela.exe"}));
  EXPECT_FALSE(helper({"Dokvela.exe", "--action", "pdf", "a.docx"}));
  EXPECT_FALSE(helper({"Dokvela.exe", "x", "--apply-update"}));
  auto four = line(sha256Hex(newBuild));
  four.pop_back();
  auto six = line(sha256Hex(newBuild));
  six.push_back("extra");
  auto words = line(sha256Hex(newBuild));
  // A pid that does not parse wholly as a number, such as "12a", is refused.
  words[4] = "12a";
  for (const auto& args : {four, six, words}) {
    // Wrong counts or a bad pid still end the process, but they touch nothing and wait for
    // nothing.
    EXPECT_TRUE(helper(args));
    expectUntouched();
  }
  EXPECT_TRUE(sys.waits.empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(UpdateHelper, ReplacesTheProgramKeepsTheOldOneAndStartsTheNew) {
  ScopedDialogSeam d(recorder());
  std::string digest = sha256Hex(newBuild);
  // The digest on the command line is accepted in upper case.
  for (char& c : digest) c = char(std::toupper(static_cast<unsigned char>(c)));  // any case
  EXPECT_TRUE(helper(line(digest)));
  EXPECT_TRUE(boxes.empty()) << boxes[0].text;
  ASSERT_EQ(sys.waits.size(), 1u);
  // The helper waits for the old process's id for 30 seconds.
  EXPECT_EQ(sys.waits[0], std::pair(4242u, std::chrono::milliseconds(30000)));
  EXPECT_EQ(*readFile(sys.exe), newBuild);
  EXPECT_EQ(*readFile(sys.exe + ".bak"), running);
  EXPECT_FALSE(std::filesystem::exists(toPath(sys.exe + ".update-new")));
  ASSERT_EQ(sys.started.size(), 1u);
  EXPECT_EQ(sys.started[0].program, sys.exe);
  EXPECT_TRUE(sys.started[0].args.empty());

  // A process that has already ended cannot be opened: the helper goes on.
  ASSERT_TRUE(writeFile(sys.exe, running));
  // NotOpened is treated as a process that has already ended, so the swap goes ahead.
  sys.wait = ProcessWait::NotOpened;
  sys.started.clear();
  EXPECT_TRUE(helper(line(sha256Hex(newBuild))));
  EXPECT_EQ(*readFile(sys.exe), newBuild);
  EXPECT_EQ(sys.started.size(), 1u);
}

TEST_F(UpdateHelper, RefusesWhatDoesNotVerifyAndAnOldProcessThatStays) {
  ScopedDialogSeam d(recorder());
  // An old process that outlives the wait stops the helper with an error box.
  sys.wait = ProcessWait::StillRunning;
  EXPECT_TRUE(helper(line(sha256Hex(newBuild))));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Dastur yopilmadi. Yangilanish bekor qilindi.");
  EXPECT_EQ(boxes[0].flags, mbIconError | mbTopmost);
  expectUntouched();
  sys.wait = ProcessWait::Ended;

  const std::string changedDigest = sha256Hex(newBuild + "x");
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::string digest;
  };
  // Each case spoils one part of the verification; every case must give the same changed-file
  // message and leave the program untouched.
  const Case cases[] = {
      {"another digest", [] {}, changedDigest},
      {"the file changed", [&] { ASSERT_TRUE(writeFile(download, newBuild + "x")); }, sha256Hex(newBuild)},
      {"no signature", [&] { std::filesystem::remove(toPath(download + ".sig")); }, sha256Hex(newBuild)},
      {"another key", [&] { sys.source.PublicKey = makeTestSigningKey().publicHex(); }, sha256Hex(newBuild)},
  };
  for (const auto& c : cases) {
    boxes.clear();
    c.spoil();
    EXPECT_TRUE(helper(line(c.digest)));
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].text, "Yuklangan fayl o‘zgargan. Yangilanish bekor qilindi") << c.what;
    expectUntouched();
  }

  boxes.clear();
  // With the download gone, reading it fails before any verification.
  std::filesystem::remove(toPath(download));
  EXPECT_TRUE(helper(line(sha256Hex(newBuild))));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("faylni ochib bo‘lmadi: ", 0), 0u) << boxes[0].text;
  expectUntouched();
}

TEST_F(UpdateHelper, TenFailedSwapsLeaveTheOldProgramAndTheNewFile) {
  ScopedDialogSeam d(recorder());
  // Every attempt fails, so the helper gives up after its ten tries.
  sys.failMoves = 100;
  EXPECT_TRUE(helper(line(sha256Hex(newBuild))));
  EXPECT_EQ(sys.moves, 10);
  // Nine pauses of 300 ms, since no pause follows the last attempt.
  EXPECT_EQ(sys.sleeps, std::vector<std::chrono::milliseconds>(9, std::chrono::milliseconds(300)));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Dastur almashtirilmadi: faylni almashtirib bo‘lmadi: " + sys.exe + ": Access is denied");
  EXPECT_EQ(*readFile(sys.exe), running);
  // After a failed swap, the new file and the .bak copy both stay beside the untouched program.
  EXPECT_EQ(*readFile(sys.exe + ".update-new"), newBuild);
  EXPECT_EQ(*readFile(sys.exe + ".bak"), running);
  EXPECT_TRUE(sys.started.empty());

  // A swap that works on the third try.
  boxes.clear();
  sys.moves = 0;
  // Two failures, then success on the third attempt.
  sys.failMoves = 2;
  EXPECT_TRUE(helper(line(sha256Hex(newBuild))));
  EXPECT_EQ(sys.moves, 3);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(*readFile(sys.exe), newBuild);
  EXPECT_EQ(sys.started.size(), 1u);
}

// The disk fills up while the helper writes its two copies: the error is shown, no partial copy
// is left beside the program (not even its temporary file) and the program is untouched. A file
// size limit of the process stands in for the full disk.
TEST_F(UpdateHelper, AFullDiskLeavesNoPartialCopy) {
  ASSERT_LT(newBuild.size(), running.size());
  struct Case {
    const char* what;
    rlim_t limit;  // bytes a file may grow to
  };
  // Assuming tinyWindowsPE's size argument is the file size, newBuild is 3000 bytes and running is
  // 4096. A limit of 1500 stops the first copy. A limit of (3000 + 4096) / 2 = 3548 lets the new
  // copy be written but not the 4096-byte backup.
  const Case cases[] = {
      {"the new program does not fit", rlim_t(newBuild.size() / 2)},
      {"the old program's copy does not fit", rlim_t((newBuild.size() + running.size()) / 2)},
  };
  for (const auto& c : cases) {
    ScopedDialogSeam d(recorder());
    boxes.clear();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = c.limit;
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_TRUE(helper(line(sha256Hex(newBuild))));
    // The limit and the signal handler are restored before any ASSERT can return early.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_NE(boxes[0].text.find("faylni yozib bo‘lmadi: "), std::string::npos) << c.what << ": " << boxes[0].text;
    expectUntouched();
    // Nothing is left beside the program: no .update-new file, no .bak file and no temporary file.
    for (const auto& e : std::filesystem::directory_iterator(toPath(pathFolder(sys.exe))))
      EXPECT_EQ(pathString(e.path().filename()), "Dokvela.exe") << c.what;
  }
}

}  // namespace
