#pragma once
// The PDF editor's state and the operations that change it: opening a PDF, selecting and
// editing the text blocks that the page analysis found (editor/analysis.h), the edit list
// with its undo, zoom and pan, paging, and how clicks, the wheel, mouse moves and the end of
// an analysis reach them. Every edit is a replacement of a block's text (an empty text
// deletes); its style is taken from the block itself.
//
// Invariants: the edit list holds at most one operation per (Page, SourceBlock); every change
// of it empties `editorResult`; SourceBlock indexes the block list cached for its page when
// the edit was made. An index outside the current page's blocks (a stale selection or hover)
// does nothing. Only opening another PDF resets the editor; nothing closes a PDF.
//
// UI thread only. Operations end with a repaint of the window unless a comment says otherwise.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/operation.h"
#include "editor/textblock.h"

inline constexpr int64_t maxEditorPDFSize = 52428800;  // 50 MiB; exactly that is accepted
inline constexpr int editorPageWarning = 200;
inline constexpr double editorZoomMin = 0.75, editorZoomMax = 3.0, editorZoomStep = 0.15;
inline constexpr auto editorBlockDoubleClick = std::chrono::milliseconds(550);
inline constexpr auto editorPendingDoubleClick = std::chrono::milliseconds(650);
inline constexpr int32_t editorPendingDoubleClickReach = 14;
inline constexpr const char* editorDefaultFont = "Liberation Serif";

using EditorClock = std::chrono::steady_clock;

// --- State ---
inline std::string editorPath;  // the open PDF; empty: none
inline int editorPageCount = 1;
inline int editorPage = 1;
inline double editorZoom = 1.0;
inline int32_t editorPanX = 0, editorPanY = 0;  // the view clamps them on every paint
inline int editorHoverBlock = -1;
inline int editorSelectedBlock = -1;
inline std::vector<pdfEditorOperation> editorOps;
inline std::string editorResult;  // the edited PDF of the last apply, waiting to be saved
inline std::string editorResultName;
inline bool editorResultSaved = false;  // the result above has been written where the user chose
// The current edit style.
inline std::string editorFont = editorDefaultFont;
inline double editorFontSize = 14;
inline std::string editorColor = "#000000";
inline bool editorBold = false, editorItalic = false;
inline bool editorUnderline = false, editorStrike = false;  // never changed
inline std::string editorAlign = "left";                    // never changed
// The click memory: the previous click on a block, the previous click while the page's text
// was unknown, and a click waiting for the page analysis ((0, 0): none).
inline int editorLastClickBlock = -1;
inline std::optional<EditorClock::time_point> editorLastClickTime;
inline int32_t editorLastClickX = 0, editorLastClickY = 0;
inline int32_t editorPendingClickX = 0, editorPendingClickY = 0;
inline bool editorOpenAfterAnalysis = false;
// The edit prompt is open (its modal loop still delivers the analysis' messages).
inline bool editorPromptOpen = false;

// What the shown page lacks once its analysis has ended, each with its reason: a picture (the
// analysis made none, and the thumbnail's render has ended without one) and its text. Empty
// texts: nothing missing, or not known yet.
struct EditorPageLack {
  std::string picture, text;
};

// --- The editor's clock; empty: the steady clock (tests give their own) ---
struct EditorEnv {
  std::function<EditorClock::time_point()> now;
};
EditorEnv& editorEnv();

// --- Operations ---
// Refuses (with its box) a path that is no PDF, a file it cannot examine and one over 50 MiB.
// With edits or an edited PDF in the editor it asks first (editorDiscardQuestion); "no" leaves
// everything as it was. Warns about more than 200 pages and opens. Records the history item
// "Ochilgan", resets every editor state, and queues the thumbnails and the analysis of page 1.
void setEditorPDF(const std::string& path);
// The question before an open drops the edit list (edits, its length) and the edited PDF
// waiting to be saved (result).
std::string editorDiscardQuestion(size_t edits, bool result);
// The blocks of the shown page (a copy; empty while unknown or with no PDF).
std::vector<pdfEditorTextBlock> currentEditorBlocks();
// Selects block i and takes the edit style from it.
void selectEditorTextBlock(int i);
// Asks for block i's new text and records the edit (one operation per page and block).
void editEditorTextBlock(int i);
// Records the deletion of the selected block's text, in the current style.
void deleteSelectedEditorBlock();
// Clamped to 0.75..3; at 1 both pans return to 0.
void setEditorZoom(double z);
// The "↶ Bekor" and "Tozalash" buttons: false (not consumed) with an empty edit list.
bool undoEditorOperation();
bool clearEditorOperations();
// Ctrl+Z: only on the edit tool without a PDF job; true when an edit was removed (the status
// line stays).
bool editorUndoShortcut();
// The pager: a move resets the view (zoom 1, no pan, hover and selection none) and queues the
// new page's analysis; the edit list and a waiting click stay.
void showPrevEditorPage();
void showNextEditorPage();
void resetEditorViewForPage();
// Every mouse move on the edit tool: the block under the point; repaints when it changes.
void editorMouseMove(int32_t x, int32_t y);
// The wheel with the point in client pixels: zoom with Ctrl, else a vertical pan of 72 pixels
// a notch. True when it acted (edit tool, no job, a PDF open, the point on the canvas).
bool editorWheel(int32_t x, int32_t y, int delta, bool ctrl);
// A click on the canvas (a PDF open, the point on it).
void editorCanvasClick(int32_t x, int32_t y);
// msgRenderDone: resolves a waiting click once the shown page's text is known. Never opens a
// prompt while one is open: the click then waits until the prompt has closed. While a PDF job
// runs the click is dropped.
void editorRenderDone();

// The status line that says what is missing and why; empty when nothing is.
std::string editorPageLackStatus(const EditorPageLack& lack);
// While the shown page's picture is known to be missing: that status, for the page area in place
// of "PDF sahifasi tayyorlanmoqda…"; else empty.
std::string editorMissingPictureText();
// msgRenderDone, after editorRenderDone: on the edit tool without a PDF job, when the shown
// page lacks its picture or its text, the status line says so (kind "error"), once for each
// analysis of the page; never over the answer editorRenderDone gave a waiting click (until the
// next analysis is asked for).
void editorReportPageLack();

// --- Helpers the view and the apply job share ---
// The block under a client point on the shown page, or -1 (none with no PDF open).
int editorTextBlockAt(int32_t x, int32_t y);
// Copies the current style into op (font, size, colour, flags, alignment).
void editorStyleForOp(pdfEditorOperation& op);
// The edit style a block gives: its size (or 0.64 × its height in points when it has none)
// within 6..96 and rounded to two decimals, its font unless blank, its flags, its colour when
// it is "#RRGGBB"; otherwise the current values stay.
struct EditorStyle {
  std::string font;
  double fontSize{14};
  std::string color;
  bool bold{false}, italic{false};
  bool operator==(const EditorStyle&) const = default;
};
EditorStyle editorStyleFromBlock(const pdfEditorTextBlock& b, double pageHeight, const EditorStyle& current);
// The replacement of block i of the shown page with text, in style s (positions in points).
pdfEditorOperation editorOperationFor(const pdfEditorTextBlock& b, int i, const std::string& text,
                                      const EditorStyle& s);
// Overwrites the last operation of the same page and block, or appends.
void upsertEditorOperation(std::vector<pdfEditorOperation>& ops, const pdfEditorOperation& op);
// Empties the edited PDF waiting to be saved.
void dropEditorResult();
