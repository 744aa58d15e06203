#pragma once
// Connects the page thumbnails to Windows at start-up: bitmaps loaded with loadBMPBitmap and
// deleted with DeleteObject, the merge list's and the editor's requests.
void installPDFPreviews();
