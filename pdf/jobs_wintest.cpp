// The convert job end to end under Wine: a real window receives the job's messages, the real
// local conversion starts the stand-in powershell.exe from the system folder, the result is
// saved through the dialog seam. The window procedure here records the progress texts and hands
// a job's end to the job frame, as the main window does.
#include "pdf/jobs.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/shared/dialogs.h"
#include "core/shared/job.h"
#include "core/base/fs.h"
#include "core/shared/messages.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "core/base/utf.h"
#include "core/base/window.h"
#include "core/shared/window_state.h"
#include "core/base/work.h"
#include "core/shared/window_state_win.h"
#include "pdf/inputs.h"
#include "pdf/services/pdfreply.h"
#include "pdf/workers.h"
#include "tests/main_window_win.h"
#include "tests/standin_install_win.h"
#include "tests/test_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> statuses;  // pdfStatus at each progress message
bool ended = false;
bool swallowed = false;

LRESULT CALLBACK frameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == msgPDFProgress) {
    std::lock_guard lock(workerMu);
    statuses.push_back(workerMessage);
    return 0;
  }
  if (msg == msgPDFDone || msg == msgPDFFailed) {
    {
      std::lock_guard lock(workMu);
      swallowed = workState && workState->ctx.stop_requested();
    }
    ended = true;
    handleJobMessage(msg);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void pumpUntilEnded(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  MSG m;
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(10);
  }
}

size_t workFolders() {
  size_t n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(toPath(userTempDir()), ec)) n += pathString(e.path().filename()).starts_with("Qorvanex_pdf");
  return n;
}

class PDFJobsWin : public ::testing::Test {
 protected:
  TempDir dir;
  std::vector<std::string> answers;
  std::vector<std::string> offered;
  std::vector<std::string> boxes;
  std::optional<ScopedDialogSeam> seam;

  static void SetUpTestSuite() { ASSERT_EQ(installPowerShellStandIn(), ""); }
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = frameProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"DokvelaPDFJobTest";
    RegisterClassW(&wc);
    hwndMain = CreateWindowExW(0, L"DokvelaPDFJobTest", L"t", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(hwndMain) << GetLastError();
    useMainWindowSeam();
    DialogSeam s;
    s.messageBox = [this](const MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return 1;
    };
    s.fileDialog = [this](const FileDialogRequest& r) {
      offered.push_back(bufferText(r.fileName));
      FileDialogReply reply;
      if (answers.empty()) return reply;
      reply.ok = true;
      reply.buffer = toUTF16(answers.front()) + u'\0';
      answers.erase(answers.begin());
      return reply;
    };
    seam.emplace(s);
    appSettings.RememberLastFolder = false;
    appSettings.OpenFolderAfterSave = false;
    currentPage = Page::PDF;
    pdfTool = PDFTool::Convert;
    statuses.clear();
    ended = swallowed = false;
    pdfStatus.clear();
    convertResults.clear();
  }
  void TearDown() override {
    seam.reset();
    DestroyWindow(hwndMain);
    hwndMain = nullptr;
  }
  std::string pdf(const std::string& name) {
    std::string p = dir.file(name);
    EXPECT_TRUE(writeFile(p, "%PDF-1.4\n%%EOF\n"));
    return p;
  }
};

}  // namespace

TEST_F(PDFJobsWin, ConvertToWordSavesEveryResultUnderItsName) {
  ScopedStandIn standIn("ok");
  convertFiles = {pdf("Hisobot.pdf"), pdf("Reja.pdf")};
  pdfConvertTarget = ConvertTarget::Word;
  answers = {dir.file("natija.docx")};
  startPDFFormatConversion();
  EXPECT_EQ(pdfStatus, "2 ta PDF → Word konvertatsiyasiga tayyorlanmoqda...");
  pdfConvertTarget = ConvertTarget::Excel;  // changed while the job runs: the job still ends as Word
  pdfTool = PDFTool::Images;
  pumpUntilEnded(60s);
  ASSERT_TRUE(ended);
  // The window shows workerMessage as it is when each message arrives, so a quick worker may
  // have moved on: what is shown follows the worker's order and ends with its last text.
  const std::vector<std::string> order{
      "Word ga aylantirilmoqda: Hisobot.pdf (1/2)...", "Tayyor: Hisobot.pdf → Word",
      "Word ga aylantirilmoqda: Reja.pdf (2/2)...", "Tayyor: Reja.pdf → Word",
      "PDF → Word konvertatsiyasi yakunlandi. Saqlash oynasi ochilmoqda..."};
  ASSERT_EQ(statuses.size(), order.size()) << "one progress message per report";
  size_t at = 0;
  for (const auto& shown : statuses) {
    auto it = std::find(order.begin() + long(at), order.end(), shown);
    ASSERT_NE(it, order.end()) << shown;
    at = size_t(it - order.begin());
  }
  EXPECT_EQ(statuses.back(), order.back());
  EXPECT_EQ(pdfTool, PDFTool::Convert);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0], brandedDownloadName("Hisobot.docx"));
  auto first = readFile(dir.file("natija.docx"));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->starts_with("PK"));
  EXPECT_TRUE(fs::exists(toPath(dir.file(brandedDownloadName("Reja.docx")))));
  EXPECT_EQ(pdfStatus, "Tayyor! PDF → Word - 2 ta fayl saqlandi.");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PDFJobsWin, AMissingOfficeShowsTheConversionsWording) {
  ScopedStandIn standIn("fail");
  convertFiles = {pdf("Hisobot.pdf")};
  pdfConvertTarget = ConvertTarget::PowerPoint;
  startPDFFormatConversion();
  pumpUntilEnded(60s);
  ASSERT_TRUE(ended);
  EXPECT_EQ(pdfStatus, "PDF → PowerPoint vaqtida xatolik yuz berdi.");
  EXPECT_EQ(pdfStatusKind, StatusKind::Error);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].starts_with("PDF → PowerPoint bajarilmadi:\n\nHisobot.pdf → PowerPoint bajarilmadi: PDF → PowerPoint "
                                   "bajarilmadi. Microsoft PowerPoint o‘rnatilganini tekshiring. Texnik xato: New-Object"))
      << boxes[0];
}

TEST_F(PDFJobsWin, ClosingTheWindowDuringAJobCancelsItAndLeavesNoWorkFolder) {
  ScopedStandIn standIn("hang");
  const size_t before = workFolders();
  convertFiles = {pdf("Hisobot.pdf")};
  pdfConvertTarget = ConvertTarget::Excel;
  startPDFFormatConversion();
  // Wait until the stand-in runs, then close as WM_CLOSE does. Its start under Wine on a busy
  // machine may take many seconds: only a stand-in that never runs reaches the bound.
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (workFolders() == before && std::chrono::steady_clock::now() < deadline) Sleep(20);
  ASSERT_GT(workFolders(), before);
  stopWork();
  pumpUntilEnded(120s);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(swallowed);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(offered.empty());
  EXPECT_TRUE(convertResults.empty());
  EXPECT_EQ(workFolders(), before);
}
