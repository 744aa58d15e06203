#pragma once
// What the PDF page needs of the OCR tool: whether its job runs. The OCR page and job are not
// built yet; until they are, the job never runs and the tool's area is an empty card
// (ocr_slot_win.h). Replace these two files when the OCR tool comes. UI thread only.
extern bool ocrBusy;
