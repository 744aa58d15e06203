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

// The heading over the worker's error, which keeps its kind for the box and the status.
std::unexpected<Error> failed(const std::string& heading, const Error& e) {
  return fail(headedError(heading, "\n\n", e));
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

// The end of a body whose worker makes one PDF or one for each file: the items handed off, and
// the PDF unless each file was to have its own.
Result<JobResult> pdfFilesEnd(const Result<PDFWorkResult>& r, PDFMode mode, const std::string& heading,
                              std::vector<officePDFResultItem>& handOff) {
  if (!r) return failed(heading, r.error());
  {
    std::lock_guard lock(workerMu);
    handOff = copyItems(r->Items);
  }
  if (mode == PDFMode::Separate) return JobResult{};
  return JobResult{r->Data, r->Name};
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
  launch(text, [files, mode = imagePDFMode] {
    return pdfFilesEnd(runImagePDFConversion(files, mode), mode, "Rasmlarni PDF qilish bajarilmadi:", workerImageItems);
  });
}

void startOfficePDFConversion() {
  if (!mayStart(officeFiles.empty(), "Avval kamida bitta Word, Excel yoki PowerPoint faylini tanlang.")) return;
  dropOfficeResults();
  const std::string text = printfText("%d ta Office fayli %s uchun tayyorlanmoqda...", int(officeFiles.size()),
                                      officePDFMode == PDFMode::Separate ? "alohida PDF fayllar" : "bitta umumiy PDF");
  launch(text, [files = officeFiles, mode = officePDFMode] {
    return pdfFilesEnd(runOfficePDFConversion(files, mode), mode, "Office fayllarini PDF qilish bajarilmadi:",
                       workerOfficeItems);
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

// Where a tool that makes one PDF, or one for each file, keeps its results; and its savers.
struct PDFResultSlots {
  std::string& combined;
  std::string& combinedName;
  std::vector<officePDFResultItem>& separate;
  const char* combinedStatus;
  void (*saveCombined)();
  void (*saveSeparate)();
};

// The result of such a tool in its slots, those of the other mode emptied; the status says so
// and the saver opens.
void keepPDFResults(const PDFResultSlots& slots, PDFMode mode, std::string data, std::string name,
                    std::vector<officePDFResultItem> items) {
  if (mode == PDFMode::Combined) {
    slots.combined = std::move(data);
    slots.combinedName = std::move(name);
    slots.separate.clear();
    pdfStatus = slots.combinedStatus;
    repaintWindow();
    slots.saveCombined();
    return;
  }
  slots.separate = std::move(items);
  slots.combined.clear();
  slots.combinedName.clear();
  pdfStatus = printfText("%d ta alohida PDF tayyor. Saqlash oynasi ochildi.", int(slots.separate.size()));
  repaintWindow();
  slots.saveSeparate();
}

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
    keepPDFResults({officeCombinedResult, officeCombinedName, officeSeparateResults,
                    "Umumiy PDF tayyor. Saqlash oynasi ochildi.", saveOfficePDFResult, saveOfficeSeparateResults},
                   job.officeMode, std::move(data), std::move(name), std::move(officeItems));
  } else {
    keepPDFResults({imageCombinedResult, imageCombinedName, imageSeparateResults, "PDF tayyor. Saqlash oynasi ochildi.",
                    saveCombinedPDFResult, saveImageSeparateResults},
                   job.imageMode, std::move(data), std::move(name), std::move(imageItems));
  }
}

// The status of a failed job; the frame shows the message in the error box.
void failedEnd(const PDFJobChoices& job, ErrorKind cause) {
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
  setPDFStatus(failureStatus(status, cause), StatusKind::Error);
  repaintWindow();
}

void ended(const PDFJobChoices& job, const JobEnd& e) {
  if (e.cancelled || !e.ok) dropItems();
  if (e.cancelled) return;
  if (e.ok) return done(job, e.result, e.resultName);
  failedEnd(job, e.cause);
}

}  // namespace
