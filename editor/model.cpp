/*
 * Keeps the editor's shared state from editor/model.h and changes it from the UI. Opening a PDF
 * resets that state. Selecting and editing read a fresh copy of the shown page's cached blocks and
 * record replace operations in editorOps. A click on a page whose text is not yet known is stored
 * as a waiting click and an analysis is queued; editorRenderDone later resolves it against the
 * blocks. editorReportPageLack then puts the page's missing picture or text on the status line
 * once per analysis. queueAnalysis is this file's only route to queueEditorPageAnalysis, so the
 * two file-local flags reset with every analysis request.
 */
#include "editor/model.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <re2/re2.h>

#include "core/base/fs.h"
#include "core/base/path.h"
#include "core/base/strings.h"
#include "core/base/window.h"
#include "core/shared/dialogs.h"
#include "core/shared/history.h"
#include "core/shared/messages.h"
#include "core/shared/prompt.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "editor/analysis.h"
#include "editor/geometry.h"
#include "paint/kit/wheel.h"
#include "pdf/inputs.h"
#include "pdf/pagecount.h"
#include "pdf/previews.h"

// Built on first use and kept for the program's lifetime; setting its now replaces the clock that
// every click timestamp reads.
EditorEnv& editorEnv() {
  static EditorEnv env;
  return env;
}

namespace {

// With no injected function this falls back to the steady clock, so both double-click windows
// follow whichever clock is active.
EditorClock::time_point editorNow() {
  auto& f = editorEnv().now;
  return f ? f() : EditorClock::now();
}

// The page lack last reported, with the page it was on; forgotten whenever an analysis is
// asked for, so that each analysis that ends with something missing says so once.
std::string lackReported;
// A waiting click has had its answer from the analysis asked for last: the status line is its
// until the next analysis is asked for.
bool clickAnswered = false;

// Clearing both first means the next analysis end can report a lack again, even an unchanged one,
// and can take the status line back from an earlier click answer.
void queueAnalysis(const std::string& path, int page) {
  lackReported.clear();
  clickAnswered = false;
  queueEditorPageAnalysis(path, page);
}

void setEditorStatus(const std::string& text, StatusKind kind) {
  pdfStatus = text;
  pdfStatusKind = kind;
}
// Unlike setEditorStatus, this keeps the previous pdfStatusKind.
void setStatusText(const std::string& text) { pdfStatus = text; }

void info(const std::string& text) { messageBox(dialogCaption, text, mbIconInformation); }

bool blank(std::string_view s) { return trimSpace(s).empty(); }

EditorStyle currentStyle() { return {editorFont, editorFontSize, editorColor, editorBold, editorItalic}; }

void applyStyle(const EditorStyle& s) {
  editorFont = s.font;
  editorFontSize = s.fontSize;
  editorColor = s.color;
  editorBold = s.bold;
  editorItalic = s.italic;
}

// A non-positive side is replaced with 595 × 842 points, so callers that multiply block fractions
// by the size never get a zero or negative page.
PageSize pageSize() {
  PageSize s = estimatePDFPageDimensions(editorPath, editorPage);
  if (s.width <= 0) s.width = 595;
  if (s.height <= 0) s.height = 842;
  return s;
}

// The size_t cast runs only once i >= 0 holds, so a negative index cannot wrap into a large
// valid-looking one.
bool validIndex(const std::vector<pdfEditorTextBlock>& blocks, int i) { return i >= 0 && size_t(i) < blocks.size(); }

bool onEditTool() { return currentPage == Page::PDF && pdfTool == PDFTool::Edit && !pdfBusy; }

// Forgets both earlier clicks and any waiting click, so a click made on a previous PDF cannot pair
// with a new one as a double click.
void resetClickMemory() {
  editorLastClickBlock = -1;
  editorLastClickTime.reset();
  editorLastClickX = editorLastClickY = 0;
  editorPendingClickX = editorPendingClickY = 0;
  editorOpenAfterAnalysis = false;
}

// (0, 0) means no waiting click; clearPendingClick and resetClickMemory both return the
// coordinates to it.
bool pendingClick() { return editorPendingClickX != 0 || editorPendingClickY != 0; }

void clearPendingClick() {
  editorPendingClickX = editorPendingClickY = 0;
  editorOpenAfterAnalysis = false;
}

}  // namespace

// --- Opening ---

void setEditorPDF(const std::string& path) {
  // Every refusal returns before any state changes, so the open PDF and its edits stay as they
  // were.
  if (!isSupportedPDF(path)) {
    info("PDF faylini tanlang.");
    return;
  }
  std::error_code ec;
  const std::filesystem::path p = toPath(path);
  const uintmax_t size = std::filesystem::file_size(p, ec);
  if (ec) {
    messageBox(dialogCaption, "Faylni o‘qib bo‘lmadi:\n" + ec.message(), mbIconError);
    return;
  }
  // The comparison is strict, so a file of exactly maxEditorPDFSize bytes opens.
  if (size > uintmax_t(maxEditorPDFSize)) {
    info("PDF tahrirlash uchun fayl 50 MB dan katta bo‘lmasligi kerak.");
    return;
  }
  // The reset below drops the edits and the result: the user decides first.
  const bool unsavedResult = !editorResult.empty() && !editorResultSaved;
  // Without edits, and with no result or an already saved one, the open goes ahead without a
  // question.
  if ((!editorOps.empty() || unsavedResult) && !confirm(editorDiscardQuestion(editorOps.size(), unsavedResult)))
    return;
  int pages = 1;
  // If the count fails or is below 1, pages stays 1; counts above INT32_MAX are clamped before
  // narrowing to int.
  if (const Result<int64_t> n = estimatePDFPageCount(path); n && *n >= 1) pages = int(std::min<int64_t>(*n, INT32_MAX));
  // This only warns; the open continues with every page.
  if (pages > editorPageWarning) info("Sejda bepul PDF editorida 200 sahifagacha hujjat tavsiya etiladi.");

  // The path and history are written only after every check and the confirmation have passed.
  editorPath = path;
  addHistory(path, "Ochilgan");

  editorPageCount = pages;
  editorPage = 1;
  editorZoom = 1.0;
  editorPanX = editorPanY = 0;
  editorHoverBlock = editorSelectedBlock = -1;
  editorOps.clear();
  editorResult.clear();
  editorResultName.clear();
  applyStyle({editorDefaultFont, 14, "#000000", false, false});
  editorUnderline = editorStrike = false;
  editorAlign = "left";
  resetClickMemory();
  pdfProgress = 0;
  pdfStep = 0;

  setEditorStatus(pathBaseName(path) + " ochildi. " + std::to_string(pages) +
                " sahifa. Matn ustiga bir marta bosing - tanlash, ikki marta bosing - tahrirlash.",
            StatusKind::Success);
  // Thumbnails for all pages and the analysis of page 1 are queued; going through queueAnalysis
  // also forgets the lack reported for the previous file.
  queuePDFPreview(path, pages);
  queueAnalysis(path, 1);
  repaintWindow();
}

// With edits 0 only the result phrase fills the gap; with both present, the count comes first and
// the result phrase follows with a joiner. setEditorPDF asks only when at least one is present, so
// lost is never empty there.
std::string editorDiscardQuestion(size_t edits, bool result) {
  std::string lost;
  if (edits > 0) lost = std::to_string(edits) + " ta o‘zgarish";
  if (result) lost += lost.empty() ? "tahrirlangan PDF natijasi" : " va tahrirlangan PDF natijasi";
  return "Boshqa PDF ochilsa, joriy PDFdagi " + lost + " yo‘qoladi.\n\nDavom etilsinmi?";
}

// Each call returns a fresh copy of the analysis cache for the shown page, so callers check
// indices against the list as it is now.
std::vector<pdfEditorTextBlock> currentEditorBlocks() {
  if (editorPath.empty()) return {};
  return getEditorTextBlocks(editorPath, editorPage);
}

// --- Style ---

EditorStyle editorStyleFromBlock(const pdfEditorTextBlock& b, double pageHeight, const EditorStyle& current) {
  EditorStyle s = current;
  double size = b.FontSize;
  // H is a page fraction, so a block 0.02 high on an 842-point page gives 0.64 × 842 × 0.02 ≈
  // 10.7776.
  if (size <= 0) size = 0.64 * pageHeight * b.H;
  size = std::clamp(size, 6.0, 96.0);
  // Rounds to two decimals: 10.7776 becomes 1077.76, rounds to 1078, then 10.78.
  s.fontSize = std::round(size * 100) / 100;
  if (!blank(b.Font)) s.font = b.Font;
  s.bold = b.Bold;
  s.italic = b.Italic;
  // Static, so the pattern is compiled once; a short or named colour does not match and leaves the
  // current colour.
  static const RE2 colour("^#[0-9A-Fa-f]{6}$");
  if (RE2::FullMatch(b.Color, colour)) s.color = b.Color;
  return s;
}

// Also copies underline, strike and alignment, which EditorStyle does not carry.
void editorStyleForOp(pdfEditorOperation& op) {
  op.Font = editorFont;
  op.FontSize = editorFontSize;
  op.Color = editorColor;
  op.Bold = editorBold;
  op.Italic = editorItalic;
  op.Underline = editorUnderline;
  op.Strike = editorStrike;
  op.Align = editorAlign;
}

pdfEditorOperation editorOperationFor(const pdfEditorTextBlock& b, int i, const std::string& text,
                                      const EditorStyle& s) {
  // Block fractions become points: X 0.1 on a 612-wide page gives 61.2.
  const PageSize page = pageSize();
  pdfEditorOperation op;
  op.Kind = "replace";
  op.Page = editorPage;
  op.Text = text;
  op.OriginalText = b.Text;
  op.FontID = b.FontID;
  op.SourceBlock = i;
  op.X = b.X * page.width;
  op.Y = b.Y * page.height;
  op.Width = b.W * page.width;
  op.Height = b.H * page.height;
  // The editor state fills every field first; s then overwrites its five fields, so underline,
  // strike and alignment still come from the editor.
  editorStyleForOp(op);
  op.Font = s.font;
  op.FontSize = s.fontSize;
  op.Color = s.color;
  op.Bold = s.bold;
  op.Italic = s.italic;
  return op;
}

// The search runs from the end and overwrites in place, so an overwritten entry keeps its
// position, and undo pops in the order of each pair's first edit.
void upsertEditorOperation(std::vector<pdfEditorOperation>& ops, const pdfEditorOperation& op) {
  for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
    if (it->Kind == "replace" && it->Page == op.Page && it->SourceBlock == op.SourceBlock) {
      *it = op;
      return;
    }
  }
  ops.push_back(op);
}

void dropEditorResult() { editorResult.clear(); }

// --- Selecting and editing ---

void selectEditorTextBlock(int i) {
  // Validating against a fresh copy rejects a stale index left over from an earlier block list.
  const std::vector<pdfEditorTextBlock> blocks = currentEditorBlocks();
  if (!validIndex(blocks, i)) return;
  editorSelectedBlock = i;
  applyStyle(editorStyleFromBlock(blocks[size_t(i)], pageSize().height, currentStyle()));
  setEditorStatus("Matn tanlandi. Shrift va o‘lcham matn qatorining o‘ziga mos ravishda avtomatik aniqlanadi. Ikki "
            "marta bosish - tahrirlash.",
            StatusKind::Normal);
  repaintWindow();
}

void editEditorTextBlock(int i) {
  // Prompts never nest: the prompt's modal loop can deliver a click that reaches this method
  // again.
  if (editorPromptOpen) return;
  const std::vector<pdfEditorTextBlock> blocks = currentEditorBlocks();
  if (!validIndex(blocks, i)) return;
  const pdfEditorTextBlock block = blocks[size_t(i)];
  // The style is the edited block's, taken now: the prompt's loop may deliver an analysis end
  // that selects another block before the user saves.
  const EditorStyle style = editorStyleFromBlock(block, pageSize().height, currentStyle());
  applyStyle(style);

  // While this flag holds, editorRenderDone leaves a waiting click untouched.
  editorPromptOpen = true;
  const PromptResult r = promptEditorFields("Matnni tahrirlash", {"Matn (bo‘sh qoldirilsa o‘chiriladi)"}, {block.Text});
  editorPromptOpen = false;
  // A click that waited for an analysis while the prompt was up is resolved now.
  if (pendingClick()) postWindowMessage(msgRenderDone, 0);
  // Cancelling records nothing; the style applied from the block stays.
  if (!r.accepted || r.values.empty()) {
    repaintWindow();
    return;
  }
  const std::string& text = r.values[0];
  // The operation uses the style captured before the prompt, not whatever the editor holds now.
  upsertEditorOperation(editorOps, editorOperationFor(block, i, text, style));
  // Applied again because a selection made during the prompt may have changed the editor style.
  applyStyle(style);
  editorSelectedBlock = i;
  // Any change to the edit list makes an earlier apply result stale.
  editorResult.clear();
  const std::string page = std::to_string(editorPage);
  // A text that is empty or only spaces marks the block for deletion; the status line says which
  // of the two happened.
  if (!blank(text)) setEditorStatus(page + "-sahifadagi matn tahrirlandi. Shrift va hajm avtomatik moslandi.", StatusKind::Success);
  else setEditorStatus(page + "-sahifadagi matn o‘chirish uchun belgilandi.", StatusKind::Success);
  repaintWindow();
}

void deleteSelectedEditorBlock() {
  const std::vector<pdfEditorTextBlock> blocks = currentEditorBlocks();
  // The deletion carries the current editor style rather than one read from the block.
  if (!validIndex(blocks, editorSelectedBlock)) return;
  const int i = editorSelectedBlock;
  upsertEditorOperation(editorOps, editorOperationFor(blocks[size_t(i)], i, "", currentStyle()));
  editorResult.clear();
  setEditorStatus("Tanlangan matn o‘chirish uchun belgilandi.", StatusKind::Success);
  repaintWindow();
}

// --- The edit list ---

bool undoEditorOperation() {
  if (editorOps.empty()) return false;
  editorOps.pop_back();
  editorResult.clear();
  setStatusText("Oxirgi tahrir bekor qilindi.");
  repaintWindow();
  return true;
}

// Unlike the button, this leaves the status line unchanged.
bool editorUndoShortcut() {
  if (!onEditTool() || editorOps.empty()) return false;
  editorOps.pop_back();
  editorResult.clear();
  repaintWindow();
  return true;
}

// Besides the list and the result, this drops the selection and resets the progress counters.
bool clearEditorOperations() {
  if (editorOps.empty()) return false;
  editorOps.clear();
  editorResult.clear();
  editorSelectedBlock = -1;
  pdfProgress = 0;
  pdfStep = 0;
  setStatusText("Barcha tahrir amallari tozalandi.");
  repaintWindow();
  return true;
}

// --- View ---

void setEditorZoom(double z) {
  z = std::clamp(z, editorZoomMin, editorZoomMax);
  editorZoom = z;
  // A zoom within 0.001 of 1 counts as 1 and zeroes both pans.
  if (std::fabs(z - 1) < 0.001) editorPanX = editorPanY = 0;
  repaintWindow();
}

void resetEditorViewForPage() {
  editorZoom = 1.0;
  editorPanX = editorPanY = 0;
  // Hover and selection indexes refer to the old page's block list, so both are dropped.
  editorHoverBlock = editorSelectedBlock = -1;
}

namespace {
void showEditorPage(int page) {
  editorPage = page;
  resetEditorViewForPage();
  queueAnalysis(editorPath, editorPage);
}
}  // namespace

void showPrevEditorPage() {
  // On the first page nothing changes, but the window still repaints.
  if (editorPage > 1) showEditorPage(editorPage - 1);
  repaintWindow();
}

void showNextEditorPage() {
  if (editorPage < editorPageCount) showEditorPage(editorPage + 1);
  repaintWindow();
}

int editorTextBlockAt(int32_t x, int32_t y) {
  if (editorPath.empty()) return -1;
  // These checks skip the block copy and the lookup before the page is laid out, or when the point
  // is off the canvas.
  if (editorPageRect.W <= 0 || editorPageRect.H <= 0 || !editorCanvasRect.contains(x, y)) return -1;
  return textBlockAtPoint(editorPageRect, editorCanvasRect, currentEditorBlocks(), x, y);
}

void editorMouseMove(int32_t x, int32_t y) {
  if (!onEditTool()) return;
  const int hit = editorTextBlockAt(x, y);
  // Repaints only when the hovered index changes, so moves within one block cost no paint.
  if (hit == editorHoverBlock) return;
  editorHoverBlock = hit;
  repaintWindow();
}

bool editorWheel(int32_t x, int32_t y, int delta, bool ctrl) {
  // Returning false lets other handlers take the wheel.
  if (!onEditTool() || editorPath.empty() || !editorCanvasRect.contains(x, y)) return false;
  if (ctrl) {
    setEditorZoom(editorWheelZoom(editorZoom, delta));
    return true;
  }
  // The pan is not clamped here; the view clamps it on paint.
  editorPanY += wheelNotches(delta) * editorWheelStep;
  repaintWindow();
  return true;
}

// --- Clicks on the page ---

void editorCanvasClick(int32_t x, int32_t y) {
  // The time is read before the hit test, so both branches compare against the same instant.
  const EditorClock::time_point t = editorNow();
  const int hit = editorTextBlockAt(x, y);
  if (hit < 0) {
    editorSelectedBlock = -1;
    // With blocks known, a miss only clears the selection; with none known, the click may be on
    // text not yet analysed, so it is remembered.
    if (!currentEditorBlocks().empty()) {
      setEditorStatus("Bu nuqtada matn aniqlanmadi. Matnning o‘ziga yoki qatoriga yaqinroq bosing.", StatusKind::Normal);
    } else {
      // A second miss within 650 ms and 14 pixels on each axis counts as a double click; for
      // example, clicks at (200, 300) and (210, 312) 400 ms apart qualify.
      const bool twice = editorLastClickTime && t - *editorLastClickTime <= editorPendingDoubleClick &&
                         std::abs(x - editorLastClickX) <= editorPendingDoubleClickReach &&
                         std::abs(y - editorLastClickY) <= editorPendingDoubleClickReach;
      editorPendingClickX = x;
      editorPendingClickY = y;
      editorOpenAfterAnalysis = twice;
      editorLastClickTime = t;
      editorLastClickX = x;
      editorLastClickY = y;
      queueAnalysis(editorPath, editorPage);
      setEditorStatus(twice ? "PDF.js matn qatlamini tayyorlamoqda. Tayyor bo‘lishi bilan tahrirlash oynasi avtomatik "
                        "ochiladi."
                      : "PDF.js matn qatlamini tayyorlamoqda. Oddiy matnli PDFda OCR ishlatilmaydi.",
                StatusKind::Working);
    }
    repaintWindow();
    return;
  }
  // A second click on the same block within 550 ms opens the editor; the memory is cleared first,
  // so a third click starts a new pair.
  if (hit == editorLastClickBlock && editorLastClickTime && t - *editorLastClickTime <= editorBlockDoubleClick) {
    selectEditorTextBlock(hit);
    editorLastClickTime.reset();
    editorLastClickBlock = -1;
    editEditorTextBlock(hit);
    return;
  }
  selectEditorTextBlock(hit);
  editorLastClickBlock = hit;
  editorLastClickTime = t;
}

void editorRenderDone() {
  // Only a waiting click on the edit tool of an open PDF is handled; any other render end returns
  // at once.
  if (currentPage != Page::PDF || pdfTool != PDFTool::Edit || editorPath.empty() || !pendingClick()) return;
  if (editorPromptOpen) return;  // resolved once the prompt has closed
  // A PDF job runs: an apply sends the edit list it started with, so an edit typed now would be
  // missing from its result. The click belongs to the time before the job; it is dropped.
  if (pdfBusy) {
    clearPendingClick();
    return;
  }
  const std::vector<pdfEditorTextBlock> blocks = currentEditorBlocks();
  if (!blocks.empty()) {
    // The wait is cleared before select and edit, so a render end delivered from the prompt's loop
    // finds no waiting click and cannot handle this one twice.
    const int hit = editorTextBlockAt(editorPendingClickX, editorPendingClickY);
    const bool open = editorOpenAfterAnalysis;
    clearPendingClick();
    if (hit >= 0) {
      selectEditorTextBlock(hit);
      if (open) editEditorTextBlock(hit);
    }
    return;
  }
  // No blocks and no error means the analysis has not ended; the click keeps waiting for a later
  // render end.
  const std::string error = getEditorAnalysisError(editorPath, editorPage);
  if (error.empty()) return;
  clearPendingClick();
  setEditorStatus("Ushbu sahifada PDF matn qatlami topilmadi. Skanerlangan sahifalarda OCR fallback ishlatiladi; matn "
            "ustiga qayta ikki marta bosib urinishingiz mumkin.",
            StatusKind::Error);
  // Keeps editorReportPageLack from overwriting this answer until the next analysis is asked for.
  clickAnswered = true;
}

// --- What the shown page lacks ---

namespace {
EditorPageLack pageLackOf(const std::string& path, int page) {
  const EditorPageOutcome o = getEditorPageOutcome(path, page);
  // Before the outcome has ended, nothing is reported as missing.
  if (!o.ended) return {};
  EditorPageLack lack{{}, o.textError};
  // The page's thumbnail stands in for its picture: missing only once its render has ended too.
  if (!o.pictureError.empty() && !getEditorPreviewBitmap(path, page) && !getPDFPreviewError(path).empty())
    lack.picture = o.pictureError;
  return lack;
}

// One line; a script's failure text ends in " - " when the script printed nothing.
std::string reason(std::string_view why) {
  std::string r = compact(why);
  // A trailing " -" is cut, so "failed -" becomes "failed".
  if (r.ends_with(" -")) r.resize(r.size() - 2);
  return r;
}
}  // namespace

// Both parts empty gives an empty status, which callers treat as nothing to report.
std::string editorPageLackStatus(const EditorPageLack& lack) {
  const bool picture = !lack.picture.empty(), text = !lack.text.empty();
  if (picture && text)
    return "Sahifa rasmi ham, matni ham tayyorlanmadi. Rasm: " + reason(lack.picture) + "; matn: " + reason(lack.text);
  if (picture) return "Sahifa rasmini yaratib bo‘lmadi, shuning uchun sahifa ko‘rinmaydi. Sabab: " + reason(lack.picture);
  if (text) return "Sahifadagi matnni aniqlab bo‘lmadi, tahrirlanadigan matn yo‘q. Sabab: " + reason(lack.text);
  return {};
}

std::string editorMissingPictureText() {
  if (editorPath.empty()) return {};
  const EditorPageLack lack = pageLackOf(editorPath, editorPage);
  // A lack of text alone leaves the page area's usual text in place.
  return lack.picture.empty() ? std::string() : editorPageLackStatus(lack);
}

void editorReportPageLack() {
  // While clickAnswered holds, the answer to a waiting click keeps the status line.
  if (!onEditTool() || editorPath.empty() || clickAnswered) return;
  const std::string status = editorPageLackStatus(pageLackOf(editorPath, editorPage));
  if (status.empty()) return;
  // The page number is part of the key, so the same reason on another page is reported again;
  // because queueAnalysis clears lackReported, an unchanged lack is shown once per analysis.
  const std::string mark = std::to_string(editorPage) + "|" + status;
  if (mark == lackReported) return;
  lackReported = mark;
  setEditorStatus(status, StatusKind::Error);
}
