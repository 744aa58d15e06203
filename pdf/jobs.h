#pragma once
// The UI-thread side of the five PDF jobs (images, Office, merge, compress, convert) on the job
// frame (core/shared/job.h): starting a job (guards, emptying the tool's waiting results), its
// background task (the worker, its item lists handed over under workerMu) and its end.
// A job keeps the modes, level and target it was started with and ends with them, so that a
// setting changed while it runs never drops or misfiles its result.
// UI thread only, except the background task.
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/choices.h"
#include "pdf/job_items.h"

void startImagePDFConversion();
void startOfficePDFConversion();
void startMergePDFConversion();
void startCompressPDFConversion();
void startPDFFormatConversion();

// The paths the work controller records as the current PDF tool's inputs.
std::vector<std::string> jobInputs();
