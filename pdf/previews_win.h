#pragma once
// The Windows bitmaps of the page thumbnails: loadBMPBitmap to load, DeleteObject to delete.
// Start-up (core/wiring_win.cpp) and the Windows tests install them.
void usePDFPreviewBitmaps();
