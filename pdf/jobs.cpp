#include "pdf/jobs.h"

#include <mutex>

#include "core/shared/messages.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "core/base/window.h"
#include "core/base/work.h"
#include "core/shared/dialogs.h"
#include "core/shared/wording.h"
#include "pdf/inputs.h"
#include "pdf/merge_model.h"
#include "pdf/savers.h"
#include "core/base/strings.h"
#include "pdf/workers.h"

namespace {

// What every start checks first: no job registered or running, and an input (else emptyText
// in the status line).
bool mayStart(bool empty, const char* emptyText) {
  {
    std::lock_guard lock(workMu);
    if (workState) return false;
  }
  if (converting || pdfBusy) return false;
  if (empty) {
    setPDFStatus(emptyText, StatusKind::Error);
    repaintWindow();
    return false;
  }
  return true;
}

// Registers the job, shows its start and runs body on the job's background task.
void launch(const std::string& startText, std::function<void()> body) {
  if (!startWork("PDF: " + std::string(codeOf(pdfTool)), jobInputs())) return;
  pdfJobChoices = {imagePDFMode, officePDFMode, compressionLevel, pdfConvertTarget};
  pdfBusy = true;
  pdfStep = 1;
  pdfProgress = 3;
  spinnerFrame = 0;
  setPDFStatus(startText, StatusKind::Working);
  setWindowTimer(timerPDFSpinner, spinnerPeriodMs);
  repaintWindow();
  runWork(std::move(body), [](const Error& e) {
    clearPDFHandOff();  // nothing half-handed-over outlives the job
    {
      std::lock_guard lock(workerMu);
      workerMessage = e.message();
    }
    postWindowMessage(msgPDFFailed);
  });
}

void failed(const std::string& heading, const Error& e) {
  {
    std::lock_guard lock(workerMu);
    workerMessage = heading + "\n\n" + e.message();
  }
  postWindowMessage(msgPDFFailed);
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

PDFJobHooks& pdfJobHooks() {
  static PDFJobHooks hooks;
  return hooks;
}

std::vector<std::string> jobInputs() {
  if (pdfTool == PDFTool::Images) return imageFiles;
  if (pdfTool == PDFTool::Office) return officeFiles;
  if (pdfTool == PDFTool::Compress) return compressFiles;
  if (pdfTool == PDFTool::Convert) return convertFiles;
  if (pdfTool == PDFTool::OCR) return pdfJobHooks().ocrInputs ? pdfJobHooks().ocrInputs() : std::vector<std::string>{};
  if (pdfTool == PDFTool::Merge) {
    std::vector<std::string> paths;
    for (const auto& f : mergeFiles) paths.push_back(f.Path);
    return paths;
  }
  if (pdfTool == PDFTool::Edit) return pdfJobHooks().editInputs ? pdfJobHooks().editInputs() : std::vector<std::string>{};
  return {};
}

void startImagePDFConversion() {
  if (!mayStart(imageFiles.empty(), "Avval kamida bitta rasm tanlang.")) return;
  imageCombinedResult.clear();
  imageCombinedName.clear();
  imageSeparateResults.clear();
  std::vector<std::string> files(imageFiles.begin(), imageFiles.begin() + std::min<size_t>(imageFiles.size(), maxImageFiles));
  const std::string text = printfText("%d ta rasm PDFga tayyorlanmoqda...", int(files.size()));
  launch(text, [files, mode = imagePDFMode] {
    auto r = runImagePDFConversion(files, mode);
    if (!r) return failed("Rasmlarni PDF qilish bajarilmadi:", r.error());
    {
      std::lock_guard lock(workerMu);
      workerResult = mode == PDFMode::Separate ? std::string() : r->Data;
      workerResultName = mode == PDFMode::Separate ? std::string() : r->Name;
      workerImageItems = copyItems(r->Items);
    }
    postWindowMessage(msgPDFDone);
  });
}

void startOfficePDFConversion() {
  if (!mayStart(officeFiles.empty(), "Avval kamida bitta Word, Excel yoki PowerPoint faylini tanlang.")) return;
  officeCombinedResult.clear();
  officeCombinedName.clear();
  officeSeparateResults.clear();
  const std::string text = printfText("%d ta Office fayli %s uchun tayyorlanmoqda...", int(officeFiles.size()),
                                      officePDFMode == PDFMode::Separate ? "alohida PDF fayllar" : "bitta umumiy PDF");
  launch(text, [files = officeFiles, mode = officePDFMode] {
    auto r = runOfficePDFConversion(files, mode);
    if (!r) return failed("Office fayllarini PDF qilish bajarilmadi:", r.error());
    {
      std::lock_guard lock(workerMu);
      workerResult = mode == PDFMode::Separate ? std::string() : r->Data;
      workerResultName = mode == PDFMode::Separate ? std::string() : r->Name;
      workerOfficeItems = copyItems(r->Items);
    }
    postWindowMessage(msgPDFDone);
  });
}

void startMergePDFConversion() {
  if (!mayStart(mergeFiles.empty() || mergePages.empty(), "Avval kamida bitta PDF faylini qo‘shing.")) return;
  mergeResult.clear();
  mergeResultName.clear();
  const std::string text = printfText("%d ta PDF va %d ta sahifa birlashtirish uchun tayyorlanmoqda...",
                                      int(mergeFiles.size()), int(mergePages.size()));
  launch(text, [files = mergeFiles, pages = mergePages] {
    auto r = runProfessionalPDFMerge(files, pages);
    if (!r) return failed("PDFlarni birlashtirish bajarilmadi:", r.error());
    {
      std::lock_guard lock(workerMu);
      workerResult = r->Data;
      workerResultName = r->Name;
    }
    postWindowMessage(msgPDFDone);
  });
}

void startCompressPDFConversion() {
  if (!mayStart(compressFiles.empty(), "Avval kamida bitta PDF faylini tanlang.")) return;
  compressResults.clear();
  const std::string text = printfText("%d ta PDF siqish uchun tayyorlanmoqda...", int(compressFiles.size()));
  launch(text, [files = compressFiles, level = compressionLevel] {
    auto r = runPDFCompression(files, level);
    if (!r) return failed("PDF hajmini kichraytirish bajarilmadi:", r.error());
    {
      std::lock_guard lock(workerMu);
      workerUtilityItems = copyItems(*r);
    }
    postWindowMessage(msgPDFDone);
  });
}

void startPDFFormatConversion() {
  if (!mayStart(convertFiles.empty(), "Avval kamida bitta PDF faylini tanlang.")) return;
  convertResults.clear();
  const std::string text = printfText("%d ta PDF → %s konvertatsiyasiga tayyorlanmoqda...", int(convertFiles.size()),
                                      pdfFormatLabel(pdfConvertTarget).c_str());
  launch(text, [files = convertFiles, target = pdfConvertTarget] {
    auto r = runPDFFormatConversion(files, target);
    if (!r) return failed("PDF → " + pdfFormatLabel(target) + " bajarilmadi:", r.error());
    {
      std::lock_guard lock(workerMu);
      workerUtilityItems = copyItems(*r);
    }
    postWindowMessage(msgPDFDone);
  });
}

void pdfJobDone() {
  killWindowTimer(timerPDFSpinner);
  std::string data, name;
  std::vector<officePDFResultItem> officeItems, imageItems;
  std::vector<pdfUtilityResultItem> utilityItems;
  {
    std::lock_guard lock(workerMu);
    data = std::move(workerResult);
    name = std::move(workerResultName);
    officeItems = std::move(workerOfficeItems);
    imageItems = std::move(workerImageItems);
    utilityItems = std::move(workerUtilityItems);
    workerResult.clear();
    workerResultName.clear();
    workerOfficeItems.clear();
    workerImageItems.clear();
    workerUtilityItems.clear();
  }
  pdfBusy = false;
  pdfStep = 3;
  pdfProgress = 100;
  pdfStatusKind = StatusKind::Success;
  const PDFJobChoices& job = pdfJobChoices;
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
  } else if (pdfTool == PDFTool::Edit) {
    pdfStatus = "Tahrirlangan PDF tayyor. Saqlash oynasi ochildi.";
    repaintWindow();
    if (pdfJobHooks().editorDone) pdfJobHooks().editorDone(std::move(data), std::move(name));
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

void pdfJobFailed() {
  killWindowTimer(timerPDFSpinner);
  std::string message;
  {
    std::lock_guard lock(workerMu);
    message = workerMessage;
  }
  pdfBusy = false;
  pdfStep = 0;
  pdfProgress = 0;
  std::string status;
  if (pdfTool == PDFTool::Office)
    status = "Office fayllarini PDF qilish vaqtida xatolik yuz berdi.";
  else if (pdfTool == PDFTool::Merge)
    status = "PDFlarni birlashtirish vaqtida xatolik yuz berdi.";
  else if (pdfTool == PDFTool::Compress)
    status = "PDF hajmini kichraytirish vaqtida xatolik yuz berdi.";
  else if (pdfTool == PDFTool::Convert)
    status = "PDF → " + pdfFormatLabel(pdfJobChoices.target) + " vaqtida xatolik yuz berdi.";
  else if (pdfTool == PDFTool::Edit)
    status = "PDF tahrirlash vaqtida xatolik yuz berdi.";
  else
    status = "Rasmlarni PDF qilish vaqtida xatolik yuz berdi.";
  setPDFStatus(failureStatus(status, message), StatusKind::Error);
  repaintWindow();
  messageBox(dialogCaption, message, mbIconError);
}

void clearPDFHandOff() {
  std::lock_guard lock(workerMu);
  workerResult.clear();
  workerResultName.clear();
  workerOfficeItems.clear();
  workerImageItems.clear();
  workerUtilityItems.clear();
}
