#pragma once
// The Windows side of the PDF jobs: their messages go to the main window, the spinner is the
// main window's timer, a repaint is `invalidate`.
// Called once at start-up, after the main window exists.
void installPDFJobs();
