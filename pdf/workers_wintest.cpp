// The PDF → Office worker under Wine, against the stand-in powershell.exe in the system folder:
// the result's name and progress, and a failure given in the conversion's own words.
#include "pdf/workers.h"

#include <gtest/gtest.h>

#include "core/base/fs.h"
#include "tests/pdf_job_harness.h"
#include "tests/standin_install_win.h"
#include "tests/test_env.h"

TEST(PDFWorkersWin, ConvertLocallyToOffice) {
  ASSERT_EQ(installPowerShellStandIn(), "");
  WorkerHarness h;
  TempDir dir;
  const std::string pdf = dir.file("Kitob.pdf");
  ASSERT_TRUE(writeFile(pdf, "%PDF-1.4"));
  // Wine now and then fails to start a process at all; that is the emulator, so such a run is
  // tried once more.
  auto convert = [&](ConvertTarget target) {
    h.progress.clear();
    auto r = runPDFFormatConversion({pdf}, target);
    if (!r && r.error().message().find("dasturni ishga tushirib bo‘lmadi") != std::string::npos) {
      h.progress.clear();
      r = runPDFFormatConversion({pdf}, target);
    }
    return r;
  };
  {
    ScopedStandIn standIn("ok");
    auto r = convert(ConvertTarget::Word);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)[0].Suggested, "Kitob.docx");
    EXPECT_TRUE((*r)[0].Data.starts_with("PK"));
    EXPECT_EQ(h.progress.at(1), (ProgressRecord{"Tayyor: Kitob.pdf → Word", 2, 90}));
    EXPECT_EQ(h.progress.back(),
              (ProgressRecord{"PDF → Word konvertatsiyasi yakunlandi. Saqlash oynasi ochilmoqda...", 3, 98}));
  }
  ScopedStandIn standIn("fail");
  auto e = convert(ConvertTarget::Excel);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().message(),
            "Kitob.pdf → Excel bajarilmadi: PDF → Excel bajarilmadi. Microsoft Word va Excel o‘rnatilganini "
            "tekshiring. Texnik xato: New-Object : Retrieving the COM class factory for component failed due to the "
            "following error: 80040154 Class not registered.");
}
