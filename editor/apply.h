#pragma once
// Applying the edit list: a PDF job on the job frame (core/shared/job.h: one job at a time,
// progress in the PDF page's process panel with the spinner) whose background task
// runs the Sejda client on the open PDF and a copy of the edit list taken at the start. A
// failure keeps the edit list, so the user can try again; a success keeps the edited PDF and
// opens the save dialog at once. UI thread only, except the background task.
#include <string>
#include <vector>

// The process panel's main button while no edited PDF waits to be saved.
void startPDFEditorApply();
// Saves the edited PDF where the user chooses (the main button once there is a result, the end
// of the job, Ctrl+S on the edit tool). The result is kept after saving.
void saveEditorPDFResult();
// The paths the work controller records for the apply: the open PDF, if any.
std::vector<std::string> editorJobInputs();
