// The page thumbnails under Wine: the stand-in powershell.exe in the system folder renders the
// pages as BMP files that become real bitmaps; when it fails the iLovePDF mock's pictures fill
// the pages in page order; a hung run is killed by the time-out.
#include "pdf/previews.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/picture_win.h"
#include "pdf/previews_win.h"
#include "tests/mock_ilove.h"
#include "tests/standin_install_win.h"
#include "tests/test_env.h"
#include "tests/test_jpeg.h"

namespace {

// Sets an environment variable for a scope; on exit it restores the earlier value, or removes the
// variable when none was read.
class ScopedVar {
 public:
  ScopedVar(const wchar_t* name, const std::wstring& value) : name_(name) {
    // 32768 wide characters is the largest value Windows allows; a longer result counts as no
    // saved value.
    wchar_t buf[32768];
    DWORD n = GetEnvironmentVariableW(name, buf, 32768);
    if (n > 0 && n < 32768) saved_ = std::wstring(buf, n);
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedVar() { SetEnvironmentVariableW(name_, saved_ ? saved_->c_str() : nullptr); }

 private:
  const wchar_t* name_;
  std::optional<std::wstring> saved_;
};

// Returns 0 for a null handle or when GetObjectW cannot describe the object.
int bitmapWidth(PreviewBitmap b) {
  BITMAP bm{};
  return b && GetObjectW(static_cast<HGDIOBJ>(b), sizeof bm, &bm) ? bm.bmWidth : 0;
}

class PreviewsWin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(installPowerShellStandIn(), ""); }
  void SetUp() override {
    // Restored in TearDown so each test's environment changes do not leak into the next.
    saved = previewEnv();
    usePDFPreviewBitmaps();
  }
  void TearDown() override {
    cleanupPDFPreviewBitmaps();
    previewEnv() = saved;
    setEndpointOverrides({});
  }
  std::string fixture(const char* name) {
    // The copy's name holds a curly quote, so non-ASCII paths pass through the renderers.
    const std::string p = dir.file(std::string("nusxa ‘") + name);
    EXPECT_TRUE(writeFile(p, *readFile(sourcePath(std::string("tests/fixtures/pdf/") + name))));
    return p;
  }
  TempDir dir;
  PreviewEnv saved;
};

}  // namespace

TEST_F(PreviewsWin, StandInPagesBecomeBitmaps) {
  ScopedVar mode(L"DOKVELA_POWERSHELL_STANDIN", L"ok");
  const std::string pdf = fixture("libreoffice-12-objstm.pdf");
  renderPDFPreviews(pdf, 12);
  // 340 is the DestinationWidth the PowerShell script renders to.
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(bitmapWidth(getPDFPreviewBitmap(pdf, n)), 340) << n;
  EXPECT_EQ(getPDFPreviewError(pdf), "");
}

TEST_F(PreviewsWin, FailingPowerShellFallsBackToILoveInPageOrder) {
  ScopedVar mode(L"DOKVELA_POWERSHELL_STANDIN", L"preview=fail");
  MockILove mock;
  mock.useMock();
  previewEnv().caFile = mock.caFile();
  mock.startServer = mock.url("");  // plain http under Wine: the mock names itself with its scheme
  mock.download = MockILove::Download::Zip;
  // Archive order differs from page order and picture n is n pixels wide, so each width shows
  // which picture landed on which page.
  for (int n : {1, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9}) {
    std::vector<uint8_t> px(size_t(n) * 4, 200);
    mock.zipEntries.push_back({"page-" + std::to_string(n) + ".jpg", makeTestJPEG(n, 1, px)});
  }
  const std::string pdf = fixture("libreoffice-12.pdf");
  renderPDFPreviews(pdf, 12);
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(bitmapWidth(getPDFPreviewBitmap(pdf, n)), n) << n;
  EXPECT_EQ(getPDFPreviewError(pdf), "");
}

TEST_F(PreviewsWin, HungPowerShellIsKilled) {
  ScopedVar mode(L"DOKVELA_POWERSHELL_STANDIN", L"preview=hang");
  // A short time-out ends the hang quickly; iLovePDF is made to fail so the text must carry both
  // reasons.
  previewEnv().powerShellTimeout = std::chrono::milliseconds(1500);
  previewEnv().renderILove = [](const std::string&, int, const std::string&)
      -> Result<std::map<int, PreviewBitmap>> { return fail("sozlanmagan"); };
  const std::string pdf = fixture("libreoffice-3.pdf");
  renderPDFPreviews(pdf, 3);
  const std::string text = getPDFPreviewError(pdf);
  EXPECT_TRUE(text.starts_with("Sahifa ko‘rinishini yaratib bo‘lmadi. Windows renderer: sahifa preview renderer xatosi: "))
      << text;
  EXPECT_NE(text.find("vaqti tugadi"), std::string::npos) << text;
  EXPECT_NE(text.find(" iLovePDF: sozlanmagan"), std::string::npos) << text;
}
