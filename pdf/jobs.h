#pragma once
// The UI-thread side of the five PDF jobs (images, Office, merge, compress, convert): starting a
// job (guards, emptying the tool's waiting results, registering it, the start status and the
// spinner), its background task (the worker, then its result or error handed over under
// workerMu and msgPDFDone / msgPDFFailed posted), and what the main window does at the end.
// A job keeps the modes, level and target it was started with and ends with them, so that a
// setting changed while it runs never drops or misfiles its result.
// UI thread only, except the background task.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/choices.h"
#include "pdf/job_items.h"

// The choices the running (or last) PDF job was started with.
struct PDFJobChoices {
  PDFMode imageMode{PDFMode::Combined};
  PDFMode officeMode{PDFMode::Combined};
  Compression level{Compression::Recommended};
  ConvertTarget target{ConvertTarget::JPG};
};
inline PDFJobChoices pdfJobChoices;

void startImagePDFConversion();
void startOfficePDFConversion();
void startMergePDFConversion();
void startCompressPDFConversion();
void startPDFFormatConversion();

// The paths the work controller records as the current PDF tool's inputs.
std::vector<std::string> jobInputs();

// The end of a job that was not cancelled (after the window's frame has restored pdfTool and
// unregistered it): keeps the result, sets the status and opens the saver; or shows the error.
void pdfJobDone();
void pdfJobFailed();
// The end of a cancelled job: the hand-off is emptied (workerResult, its name, the item lists).
void clearPDFHandOff();

// What the jobs reach in the tools built on them; each tool sets its own when it is built.
// Unset: no inputs, and an editor result is dropped.
struct PDFJobHooks {
  std::function<std::vector<std::string>()> ocrInputs;   // the OCR tool's list
  std::function<std::vector<std::string>()> editInputs;  // the open editor PDF, if any
  // The editor's apply result and its saver.
  std::function<void(std::string data, std::string name)> editorDone;
};
PDFJobHooks& pdfJobHooks();
