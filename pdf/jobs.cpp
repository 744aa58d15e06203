#include "pdf/jobs.h"

#include <mutex>

#include "core/shared/job.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "core/base/window.h"
#include "core/shared/dialogs.h"
#include "core/shared/wording.h"
#include "pdf/inputs.h"
#include "pdf/merge_model.h"
#include "pdf/savers.h"
#include "core/base/strings.h"
#include "pdf/workers.h"

namespace {

// The choices a PDF job was started with, kept by its end.
struct PDFJobChoices {
  PDFMode imageMode{PDFMode::Combined};
  PDFMode officeMode{PDFMode::Combined};
  Compression level{Compression::Recommended};
  ConvertTarget target{ConvertTarget::JPG};
};

// What every start checks first: no job registered or running, and an input (else emptyText
// in the status line).
bool mayStart(bool empty, const char* emptyText) {
  if (!jobIdle(JobKind::PDF)) return false;
  if (empty) {
    setPDFStatus(emptyText, StatusKind::Error);
    repaintWindow();
    return false;
  }
  return true;
}

void ended(const PDFJobChoices& job, const JobEnd& e);

// The item lists of the hand-off; the frame drops the result and its name. Only a body that
// ended well fills them, so a failed end drops what one that threw may have left.
void dropItems() {
  std::lock_guard lock(workerMu);
  workerOfficeItems.clear();
  workerImageItems.clear();
  workerUtilityItems.clear();
}

// Registers the job, shows its start and runs body on the job's background task. The job ends
// with the choices it was started with.
void launch(const std::string& startText, std::function<Result<JobResult>()> body) {
  const PDFJobChoices choices{imagePDFMode, officePDFMode, compressionLevel, pdfConvertTarget};
  if (!startJob({.kind = JobKind::PDF,
                 .title = "PDF: " + std::string(codeOf(pdfTool)),
                 .inputs = jobInputs(),
                 .percent = 3,
                 .status = startText,
                 .ended = [choices](const JobEnd& e) { ended(choices, e); }}))
    return;
  runJob(JobKind::PDF, std::move(body));
}

std::unexpected<Error> failed(const std::string& heading, const Error& e) {
  return fail(heading + "\n\n" + e.message());
}

template <class Items>
Items copyItems(const Items& items) {
  Items out;
  out.reserve(items.size());
  for (const auto& it : items) {
    auto c = it;
    c.Data = std::string(it.Data.data(), it.Data.size());  // storage of its own
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

std::vector<std::string> jobInputs() {
  if (pdfTool == PDFTool::Images) return imageFiles;
  if (pdfTool == PDFTool::Office) return officeFiles;
  if (pdfTool == PDFTool::Compress) return compressFiles;
  if (pdfTool == PDFTool::Convert) return convertFiles;
  if (pdfTool == PDFTool::Merge) {
    std::vector<std::string> paths;
    for (const auto& f : mergeFiles) paths.push_back(f.Path);
    return paths;
  }
  return {};
}

void startImagePDFConversion() {
  if (!mayStart(imageFiles.empty(), "Avval kamida bitta rasm tanlang.")) return;
  dropImageResults();
  std::vector<std::string> files(imageFiles.begin(), imageFiles.begin() + std::min<size_t>(imageFiles.size(), maxImageFiles));
  const std::string text = printfText("%d ta rasm PDFga tayyorlanmoqda...", int(files.size()));
  launch(text, [files, mode = imagePDFMode]() -> Result<JobResult> {
    auto r = runImagePDFConversion(files, mode);
    if (!r) return failed("Rasmlarni PDF qilish bajarilmadi:", r.error());
    {
      std::lock_guard lock(workerMu);
      workerImageItems = copyItems(r->Items);
    }
    if (mode == PDFMode::Separate) return JobResult{};
    return JobResult{r->Data, r->Name};
  });
}

void startOfficePDFConversion() {
  if (!mayStart(officeFiles.empty(), "Avval kamida bitta Word, Excel yoki PowerPoint faylini tanlang.")) return;
  dropOfficeResults();
  const std::string text = printfText("%d ta Office fayli %s uchun tayyorlanmoqda...", int(officeFiles.size()),
                                      officePDFMode == PDFMode::Separate ? "alohida PDF fayllar" : "bitta umumiy PDF");
  launch(text, [files = officeFiles, mode = officePDFMode]() -> Result<JobResult> {
    auto r = runOfficePDFConversion(files, mode);
    if (!r) return failed("Office fayllarini PDF qilish bajarilmadi:", r.error());
    {
      std::lock_guard lock(workerMu);
      workerOfficeItems = copyItems(r->Items);
    }
    if (mode == PDFMode::Separate) return JobResult{};
    return JobResult{r->Data, r->Name};
  });
}

void startMergePDFConversion() {
  if (!mayStart(mergeFiles.empty() || mergePages.empty(), "Avval kamida bitta PDF faylini qo‘shing.")) return;
  mergeResult.clear();
  mergeResultName.clear();
  const std::string text = printfText("%d ta PDF va %d ta sahifa birlashtirish uchun tayyorlanmoqda...",
                                      int(mergeFiles.size()), int(mergePages.size()));
  launch(text, [files = mergeFiles, pages = mergePages]() -> Result<JobResult> {
    auto r = runProfessionalPDFMerge(files, pages);
    if (!r) return failed("PDFlarni birlashtirish bajarilmadi:", r.error());
    return JobResult{r->Data, r->Name};
  });
}

void startCompressPDFConversion() {
  if (!mayStart(compressFiles.empty(), "Avval kamida bitta PDF faylini tanlang.")) return;
  compressResults.clear();
  const std::string text = printfText("%d ta PDF siqish uchun tayyorlanmoqda...", int(compressFiles.size()));
  launch(text, [files = compressFiles, level = compressionLevel]() -> Result<JobResult> {
    auto r = runPDFCompression(files, level);
    if (!r) return failed("PDF hajmini kichraytirish bajarilmadi:", r.error());
    {
      std::lock_guard lock(workerMu);
      workerUtilityItems = copyItems(*r);
    }
    return JobResult{};
  });
}

void startPDFFormatConversion() {
  if (!mayStart(convertFiles.empty(), "Avval kamida bitta PDF faylini tanlang.")) return;
  convertResults.clear();
  const std::string text = printfText("%d ta PDF → %s konvertatsiyasiga tayyorlanmoqda...", int(convertFiles.size()),
                                      pdfFormatLabel(pdfConvertTarget).c_str());
  launch(text, [files = convertFiles, target = pdfConvertTarget]() -> Result<JobResult> {
    auto r = runPDFFormatConversion(files, target);
    if (!r) return failed("PDF → " + pdfFormatLabel(target) + " bajarilmadi:", r.error());
    {
      std::lock_guard lock(workerMu);
      workerUtilityItems = copyItems(*r);
    }
    return JobResult{};
  });
}

namespace {

// The end of a job that was not cancelled, after the frame's: keeps the result, sets the status
// and opens the saver.
void done(const PDFJobChoices& job, std::string data, std::string name) {
  std::vector<officePDFResultItem> officeItems, imageItems;
  std::vector<pdfUtilityResultItem> utilityItems;
  {
    std::lock_guard lock(workerMu);
    officeItems = std::move(workerOfficeItems);
    imageItems = std::move(workerImageItems);
    utilityItems = std::move(workerUtilityItems);
    workerOfficeItems.clear();
    workerImageItems.clear();
    workerUtilityItems.clear();
  }
  if (pdfTool == PDFTool::Compress) {
    compressResults = std::move(utilityItems);
    pdfStatus = compressionSummary(compressResults) + " Saqlash oynasi ochildi.";
    repaintWindow();
    savePDFUtilityResults(compressResults, "siqilgan PDFlar");
  } else if (pdfTool == PDFTool::Convert) {
    convertResults = std::move(utilityItems);
    const std::string label = pdfFormatLabel(job.target);
    pdfStatus = printfText("%d ta %s natija tayyor. Saqlash oynasi ochildi.", int(convertResults.size()), label.c_str());
    repaintWindow();
    savePDFUtilityResults(convertResults, "PDF → " + label);
  } else if (pdfTool == PDFTool::Merge) {
    mergeResult = std::move(data);
    mergeResultName = std::move(name);
    pdfStatus = "Birlashtirilgan PDF tayyor. Saqlash oynasi ochildi.";
    repaintWindow();
    saveMergePDFResult();
  } else if (pdfTool == PDFTool::Office) {
    if (job.officeMode == PDFMode::Combined) {
      officeCombinedResult = std::move(data);
      officeCombinedName = std::move(name);
      officeSeparateResults.clear();
      pdfStatus = "Umumiy PDF tayyor. Saqlash oynasi ochildi.";
      repaintWindow();
      saveOfficePDFResult();
    } else {
      officeSeparateResults = std::move(officeItems);
      officeCombinedResult.clear();
      officeCombinedName.clear();
      pdfStatus = printfText("%d ta alohida PDF tayyor. Saqlash oynasi ochildi.", int(officeSeparateResults.size()));
      repaintWindow();
      saveOfficeSeparateResults();
    }
  } else if (job.imageMode == PDFMode::Combined) {
    imageCombinedResult = std::move(data);
    imageCombinedName = std::move(name);
    imageSeparateResults.clear();
    pdfStatus = "PDF tayyor. Saqlash oynasi ochildi.";
    repaintWindow();
    saveCombinedPDFResult();
  } else {
    imageSeparateResults = std::move(imageItems);
    imageCombinedResult.clear();
    imageCombinedName.clear();
    pdfStatus = printfText("%d ta alohida PDF tayyor. Saqlash oynasi ochildi.", int(imageSeparateResults.size()));
    repaintWindow();
    saveImageSeparateResults();
  }
}

// The status of a failed job; the frame shows the message in the error box.
void failedEnd(const PDFJobChoices& job, const std::string& message) {
  std::string status;
  if (pdfTool == PDFTool::Office)
    status = "Office fayllarini PDF qilish vaqtida xatolik yuz berdi.";
  else if (pdfTool == PDFTool::Merge)
    status = "PDFlarni birlashtirish vaqtida xatolik yuz berdi.";
  else if (pdfTool == PDFTool::Compress)
    status = "PDF hajmini kichraytirish vaqtida xatolik yuz berdi.";
  else if (pdfTool == PDFTool::Convert)
    status = "PDF → " + pdfFormatLabel(job.target) + " vaqtida xatolik yuz berdi.";
  else
    status = "Rasmlarni PDF qilish vaqtida xatolik yuz berdi.";
  setPDFStatus(failureStatus(status, message), StatusKind::Error);
  repaintWindow();
}

void ended(const PDFJobChoices& job, const JobEnd& e) {
  if (e.cancelled || !e.ok) dropItems();
  if (e.cancelled) return;
  if (e.ok) return done(job, e.result, e.resultName);
  failedEnd(job, e.message);
}

}  // namespace
