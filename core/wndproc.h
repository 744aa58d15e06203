#pragma once
// The decisions of the main window's procedures that need no window: message arguments,
// wheel arithmetic, where dropped files go, what Esc does and the spinner step. The window
// procedures (wndproc_win.cpp) carry them out.
#include <cstdint>
#include <string>

#include "core/base/choices.h"
#include "paint/kit/kit.h"
#include "paint/kit/wheel.h"

// --- Message arguments ---
// Client point of a mouse message: the signed 16-bit low and high words.
Point pointFromLParam(int64_t lParam);
// Wheel delta: the signed high word of wParam (paint/kit/wheel.h turns it into notches).
int wheelDelta(uint64_t wParam);

// --- Dropped files ---
enum class DropRoute {
  Ignore,
  OCR,       // selectOCR, every path in order
  Office,    // addOfficeFiles
  Merge,     // addMergePDFFiles
  Compress,  // addUtilityPDFFiles into compressFiles, then compressResults emptied
  Convert,   // addUtilityPDFFiles into convertFiles, then convertResults emptied
  Edit,      // setEditorPDF with the first path
  Images,    // addImageFiles
  Home,      // validateAndSetFile with the first path
};
struct DropContext {
  Page page{Page::Home};
  PDFTool tool{PDFTool::Images};
  bool converting{false};
  bool pdfBusy{false};
  bool ocrBusy{false};
  size_t pathCount{0};
};
DropRoute dropRoute(const DropContext& c);
inline constexpr const char* compressDropHint = "Siqish darajasini tanlab jarayonni boshlang.";
inline constexpr const char* convertDropHint = "Natija formatini tanlab konvertatsiyani boshlang.";

// --- Keys ---
enum class EscapeAction { CloseResetDialog, Quit, Default };
EscapeAction escapeAction(bool resetModalOpen, bool converting, bool pdfBusy);

// --- Spinner timer ---
// The next frame (mod 12) while a conversion or PDF job runs; unchanged otherwise.
int nextSpinnerFrame(int frame, bool busy);
