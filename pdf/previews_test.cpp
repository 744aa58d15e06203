// The thumbnail cache and its render: once per file version, PowerShell first, iLovePDF for the
// pages still missing, duplicates deleted, the grid's text, the time-out of a hung PowerShell.
#include "pdf/previews.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/powershell.h"
#include "core/base/picture.h"
#include "core/base/work.h"
#include "core/shared/messages.h"
#include "pdf/render_lock.h"
#include "tests/fake_window.h"
#include "tests/mock_ilove.h"
#include "tests/test_env.h"
#include "tests/test_jpeg.h"

namespace fs = std::filesystem;

namespace {

// Fake bitmaps: each load gives a new handle that remembers the file's first pixel.
struct FakeBitmaps {
  std::mutex mu;
  std::map<PreviewBitmap, std::string> live;  // handle -> the file's pixel bytes
  std::set<PreviewBitmap> deleted;
  std::set<std::string> refuse;  // file names whose load fails
  int next{1};
};

class Previews : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = previewEnv();
    PreviewEnv& env = previewEnv();
    env.tempDir = dir.path();
    env.loadBitmap = [this](const std::string& path) -> PreviewBitmap {
      std::lock_guard lock(bitmaps.mu);
      if (bitmaps.refuse.count(pathBase(path))) return nullptr;
      auto bytes = readFile(path);
      if (!bytes || bytes->size() < 57) return nullptr;
      auto b = reinterpret_cast<PreviewBitmap>(uintptr_t(bitmaps.next++) * 16);
      bitmaps.live[b] = bytes->substr(54, 3);
      return b;
    };
    env.deleteBitmap = [this](PreviewBitmap b) {
      std::lock_guard lock(bitmaps.mu);
      EXPECT_TRUE(bitmaps.live.count(b));
      EXPECT_TRUE(bitmaps.deleted.insert(b).second) << "deleted twice";
    };
    env.renderLocal = [this](const std::string& pdf, const std::string& out, int pages) -> Status {
      ++localRuns;
      EXPECT_EQ(fs::path(out).parent_path().filename(), "pdf_previews");
      if (!localError.empty()) return fail(localError);
      for (int n = 1; n <= std::min(pages, localPages); ++n) writePage(out, "page_%04d.bmp", n, 'L');
      (void)pdf;
      return {};
    };
    env.renderILove = [this](const std::string&, int pages, const std::string& work)
        -> Result<std::map<int, PreviewBitmap>> {
      ++iloveRuns;
      if (!iloveError.empty()) return fail(iloveError);
      std::map<int, PreviewBitmap> out;
      for (int n = 1; n <= std::min(pages, ilovePages); ++n)
        out[n] = previewEnv().loadBitmap(writePage(work, "ilove_page_%04d.bmp", n, 'I'));
      return out;
    };
  }
  void TearDown() override {
    cleanupPDFPreviewBitmaps();
    previewEnv() = saved;
  }
  static std::string pathBase(const std::string& p) { return pathString(fs::path(toPath(p)).filename()); }
  // A 1 x 1 BMP whose pixel says who made which page.
  static std::string writePage(const std::string& folder, const char* format, int n, char who) {
    char name[40];
    std::snprintf(name, sizeof name, format, n);
    Picture p{1, 1, {uint8_t(who), uint8_t(n), 0, 255}};
    const std::string path = pathString(toPath(folder) / name);
    EXPECT_TRUE(writeBMP24(path, p));
    return path;
  }
  std::string pdf(const std::string& name, const std::string& content = "%PDF-1.4\n") {
    const std::string path = dir.file(name);
    EXPECT_TRUE(writeFile(path, content));
    return path;
  }
  // Who made the page: 'L' (local), 'I' (iLovePDF) or 0 (none).
  char source(const std::string& path, int page) {
    PreviewBitmap b = getPDFPreviewBitmap(path, page);
    if (!b) return 0;
    std::lock_guard lock(bitmaps.mu);
    EXPECT_FALSE(bitmaps.deleted.count(b));
    const std::string& px = bitmaps.live[b];
    EXPECT_EQ(uint8_t(px[1]), page);  // the bitmap is of this page
    return px[2];                     // BMP pixels are blue, green, red
  }
  size_t deletedCount() {
    std::lock_guard lock(bitmaps.mu);
    return bitmaps.deleted.size();
  }

  TempDir dir;
  PreviewEnv saved;
  FakeBitmaps bitmaps;
  std::atomic<int> localRuns{0}, iloveRuns{0};
  int localPages{100}, ilovePages{100};
  std::string localError, iloveError;
};

}  // namespace

TEST_F(Previews, OneRenderPerFileVersionAndTheWindowIsTold) {
  FakeWindow window;
  const std::string path = pdf("a.pdf");
  queuePDFPreview(path, 3);
  queuePDFPreview(path, 3);
  queuePDFPreview(path, 0);   // nothing
  queuePDFPreview("  ", 3);   // nothing
  EXPECT_EQ(window.background.size(), 1u);
  window.runBackgroundTasks();
  EXPECT_EQ(localRuns, 1);
  EXPECT_EQ(iloveRuns, 0);  // every page came from PowerShell
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(source(path, n), 'L') << n;
  EXPECT_EQ(source(path, 4), 0);
  EXPECT_EQ(getPDFPreviewError(path), "");
  EXPECT_EQ(window.takePosted(), (std::vector<std::pair<uint32_t, uintptr_t>>{{msgRenderDone, 0}}));
  // The work folder is gone; the script folder is not touched by the fake renderer.
  EXPECT_TRUE(fs::is_empty(toPath(dir.path()) / "Qorvanex" / "pdf_previews"));

  // The file changes on disk: its old pictures are no longer found and it renders again.
  ASSERT_TRUE(writeFile(path, "%PDF-1.4\n%changed\n"));
  EXPECT_EQ(getPDFPreviewBitmap(path, 1), nullptr);
  queuePDFPreview(path, 3);
  window.runBackgroundTasks();
  EXPECT_EQ(localRuns, 2);
  EXPECT_EQ(source(path, 1), 'L');
}

TEST_F(Previews, PartsComeFromILoveAndDuplicatesAreDeleted) {
  FakeWindow window(true);
  // PowerShell fails: every page from iLovePDF, no text left.
  localError = "no powershell";
  const std::string a = pdf("a.pdf");
  queuePDFPreview(a, 2);
  EXPECT_EQ(source(a, 1), 'I');
  EXPECT_EQ(source(a, 2), 'I');
  EXPECT_EQ(getPDFPreviewError(a), "");
  EXPECT_EQ(deletedCount(), 0u);

  // Estimated 5 pages, the file has 2: iLovePDF's two pictures duplicate the stored ones.
  localError.clear();
  localPages = ilovePages = 2;
  const std::string b = pdf("b.pdf");
  queuePDFPreview(b, 5);
  EXPECT_EQ(source(b, 1), 'L');
  EXPECT_EQ(source(b, 2), 'L');
  EXPECT_EQ(deletedCount(), 2u);
  EXPECT_EQ(getPDFPreviewError(b), "2/5 ta sahifa previewi tayyorlandi.");

  // Page 4 of 5 does not load: iLovePDF fills it, its other four are deleted.
  localPages = ilovePages = 5;
  {
    std::lock_guard lock(bitmaps.mu);
    bitmaps.refuse.insert("page_0004.bmp");
  }
  const std::string c = pdf("c.pdf");
  queuePDFPreview(c, 5);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(source(c, n), n == 4 ? 'I' : 'L') << n;
  EXPECT_EQ(deletedCount(), 6u);
  EXPECT_EQ(getPDFPreviewError(c), "");

  // Both fail: both reasons, and a failure is final for this version of the file.
  localError = "exit status 1";
  iloveError = "no token";
  const std::string d = pdf("d.pdf");
  queuePDFPreview(d, 2);
  EXPECT_EQ(getPDFPreviewError(d),
            "Sahifa ko‘rinishini yaratib bo‘lmadi. Windows renderer: exit status 1 iLovePDF: no token");
  EXPECT_EQ(getPDFPreviewBitmap(d, 1), nullptr);
  const int runs = localRuns;
  queuePDFPreview(d, 2);
  EXPECT_EQ(localRuns, runs);

  cleanupPDFPreviewBitmaps();
  EXPECT_EQ(getPDFPreviewBitmap(a, 1), nullptr);
  EXPECT_EQ(deletedCount(), 6u + 9u);  // and the cached ones: a 2, b 2, c 5
}

// A render that throws or cannot start ends as a failed one: the grid gets its text and the
// window is told, as after any other failure.
TEST_F(Previews, ARenderThatThrowsOrCannotStartEnds) {
  FakeWindow window;
  previewEnv().renderLocal = [](const std::string&, const std::string&, int) -> Status { throw std::bad_alloc(); };
  const std::string a = pdf("a.pdf");
  queuePDFPreview(a, 2);
  window.runBackgroundTasks();
  EXPECT_EQ(getPDFPreviewError(a), "Sahifa ko‘rinishini yaratib bo‘lmadi. Xotira yetmadi: kompyuterda bo‘sh xotira "
                                   "kam. Boshqa dasturlarni yopib, qayta urinib ko‘ring.");
  EXPECT_EQ(window.takePosted(), (std::vector<std::pair<uint32_t, uintptr_t>>{{msgRenderDone, 0}}));
  std::unique_lock free(renderMu, std::try_to_lock);  // the render's lock went with the render
  EXPECT_TRUE(free.owns_lock());
  free = {};

  window.noThreads = true;
  const std::string b = pdf("b.pdf");
  queuePDFPreview(b, 2);
  EXPECT_EQ(getPDFPreviewError(b),
            "Sahifa ko‘rinishini yaratib bo‘lmadi. Ishni boshlab bo‘lmadi: kompyuterda bo‘sh xotira yoki resurs yetmadi.");
  EXPECT_EQ(window.takePosted(), (std::vector<std::pair<uint32_t, uintptr_t>>{{msgRenderDone, 0}}));
}

TEST_F(Previews, ARenderWaitsForTheRenderLock) {
  const std::string path = pdf("a.pdf");
  std::unique_lock held(renderMu);  // an editor analysis runs
  std::thread t([&] { renderPDFPreviews(path, 1); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(localRuns, 0);
  held.unlock();
  t.join();
  EXPECT_EQ(localRuns, 1);
  EXPECT_EQ(source(path, 1), 'L');
}

#ifndef _WIN32
namespace {
// A stand-in PowerShell: a shell script that logs its arguments and acts as told.
std::string standIn(const TempDir& dir, const std::string& body) {
  const std::string path = dir.file("powershell.sh");
  EXPECT_TRUE(writeFile(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n" + body));
  fs::permissions(toPath(path), fs::perms::owner_all);
  return path;
}
}  // namespace

TEST_F(Previews, PowerShellRunArgumentsFailureAndTimeOut) {
  PreviewEnv& env = previewEnv();
  const std::string pdfPath = pdf("hisobot ‘1’ $(x).pdf");
  const std::string out = dir.file("out");
  // The stand-in keeps what it was given: the script as PowerShell sees it, and its mode.
  env.powerShell = standIn(dir, "cp \"$7\" \"$(dirname \"$0\")/script.copy\"\nstat -c %a \"$7\" > \"$(dirname \"$0\")/mode.txt\"\nexit 0\n");
  ASSERT_TRUE(renderPDFPreviewsPowerShell(pdfPath, out, 7));
  auto args = readFile(dir.file("args.txt"));
  ASSERT_TRUE(args);
  const std::string head = "-NoLogo\n-NoProfile\n-NonInteractive\n-ExecutionPolicy\nBypass\n-File\n";
  ASSERT_TRUE(args->starts_with(head)) << *args;
  const std::string script = args->substr(head.size(), args->find('\n', head.size()) - head.size());
  EXPECT_EQ(toPath(script).parent_path(), toPath(powerShellScriptFolder(dir.path())));
  EXPECT_TRUE(script.ends_with("_render_pdf_preview.ps1")) << script;
  EXPECT_EQ(args->substr(head.size() + script.size()),
            "\n-PdfPath\n" + pdfPath + "\n-OutDir\n" + out + "\n-MaxPages\n7\n");
  auto text = readFile(dir.file("script.copy"));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, powerShellScriptText("render_pdf_preview.ps1").value_or(""));
  EXPECT_NE(text->find("DestinationWidth = 340"), std::string::npos);
  EXPECT_EQ(readFile(dir.file("mode.txt")).value_or(""), "600\n");
  EXPECT_FALSE(fs::exists(toPath(script)));  // removed after the run

  env.powerShell = standIn(dir, "echo '  renderer broke  ' >&2\nexit 3\n");
  auto failed = renderPDFPreviewsPowerShell(pdfPath, out, 1);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "sahifa preview renderer xatosi: exit status 3 - renderer broke");

  // A hung run is killed, so the render lock comes free.
  env.powerShell = standIn(dir, "exec sleep 60\n");
  env.powerShellTimeout = std::chrono::milliseconds(300);
  auto hung = renderPDFPreviewsPowerShell(pdfPath, out, 1);
  ASSERT_FALSE(hung);
  EXPECT_NE(hung.error().message().find("vaqti tugadi"), std::string::npos) << hung.error().message();
}
#endif

TEST_F(Previews, ILovePicturesLandInPageOrder) {
  if (!MockHttpServer::tlsAvailable()) GTEST_SKIP() << "no TLS mocks in this build";
  MockILove mock;
  mock.useMock();
  previewEnv().caFile = mock.caFile();
  mock.download = MockILove::Download::Zip;
  // Archive order 1, 10, 11, 12, 2, ...; page n's picture is n pixels wide, page 5's is broken.
  for (int n : {1, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9}) {
    std::vector<uint8_t> px(size_t(n) * 4, 255);
    mock.zipEntries.push_back({"x_page_" + std::to_string(n) + ".jpg", n == 5 ? "broken" : makeTestJPEG(n, 1, px)});
  }
  std::map<PreviewBitmap, int> widths;
  previewEnv().loadBitmap = [&](const std::string& path) -> PreviewBitmap {
    auto bytes = readFile(path);
    if (!bytes || bytes->size() < 26) return nullptr;
    auto b = reinterpret_cast<PreviewBitmap>(uintptr_t(widths.size() + 1) * 16);
    widths[b] = uint8_t((*bytes)[18]);
    return b;
  };
  TempDir work;
  const std::string path = pdf("o‘n ikki.pdf");
  auto r = renderPDFPreviewsILove(path, 11, work.path());  // one picture more than pages
  ASSERT_TRUE(r) << r.error().message();
  std::map<int, int> got;
  for (auto [page, b] : *r) got[page] = widths[b];
  std::map<int, int> want;
  for (int n = 1; n <= 11; ++n)
    if (n != 5) want[n] = n;
  EXPECT_EQ(got, want);
  EXPECT_TRUE(fs::exists(toPath(work.file("ilove_page_0011.bmp"))));
  for (const auto& e : mock.exchanges())
    if (e.Path.find("/v1/process") != std::string::npos) {
      EXPECT_NE(e.Body.find("\"pdfjpg_mode\":\"pages\""), std::string::npos) << e.Body;
      EXPECT_NE(e.Body.find("\"tool\":\"pdfjpg\""), std::string::npos) << e.Body;
    }
  EXPECT_EQ(mock.failures(), std::vector<std::string>{});

  // The normal end of an unrelated job, while the render's requests run, cuts none of them.
  ASSERT_TRUE(startWork("PDF: compress", {}));
  Result<std::map<int, PreviewBitmap>> during = fail("not run");
  std::thread render([&] { during = renderPDFPreviewsILove(path, 3, work.path()); });
  EXPECT_FALSE(finishWork());
  render.join();
  ASSERT_TRUE(during) << during.error().message();
  EXPECT_EQ(during->size(), 3u);

  // The reply holds no picture at all, or pictures none of which becomes a bitmap: each has its
  // own text.
  struct NoBitmap {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string message;
  };
  for (const auto& c : std::vector<NoBitmap>{
           {{{"notes.txt", "x"}}, "PDF->JPG natijasida rasm kelmadi"},
           {{{"1.jpg", "junk"}}, "preview rasmlari Windows bitmapga aylantirilmadi"},
           {{{"1.jpg", "junk"}, {"2.png", "\x89PNG\r\n\x1a\n"}}, "preview rasmlari Windows bitmapga aylantirilmadi"},
       }) {
    mock.zipEntries = c.entries;
    auto none = renderPDFPreviewsILove(path, 2, work.path());
    ASSERT_FALSE(none) << c.entries[0].first;
    EXPECT_EQ(none.error().message(), c.message) << c.entries[0].first;
  }
  setEndpointOverrides({});
}
