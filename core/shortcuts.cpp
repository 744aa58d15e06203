/*
 * Turns a key press plus the window's state into a ShortcutAction, and the current page and PDF
 * tool into an open or a save route. openCurrentFile and saveCurrent carry those routes out with
 * each page's own pickers and savers. The three table functions read only their arguments, so they
 * can be checked without dialogs. The two carriers read the shared globals currentPage, pdfTool,
 * ocrBusy and the two PDF modes. A text-page file is size-checked, read with a cap and decoded
 * before it reaches the input.
 */
#include "core/shortcuts.h"

#include <filesystem>

#include "core/base/fs.h"
#include "core/base/window.h"
#include "core/shared/dialogs.h"
#include "core/shared/history.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "core/shared/window_state.h"
#include "editor/apply.h"
#include "editor/model.h"
#include "text/ocr.h"
#include "pdf/inputs.h"
#include "pdf/job_items.h"
#include "pdf/merge_model.h"
#include "pdf/savers.h"
#include "text/filejob.h"
#include "text/engine/txt_encoding.h"
#include "text/workspace.h"

// The first matching row wins, so order matters. Tab and F1 ignore every modifier, which keeps
// Ctrl+Alt+Tab working on the text page. Ctrl+O and Ctrl+S while converting or during a PDF job
// become Swallow: the key is consumed and no dialog opens. Ctrl+Z counts only in the PDF editor
// with no PDF job running; elsewhere it goes on to the control.
ShortcutAction shortcutAction(const ShortcutInput& in) {
  const bool text = in.page == Page::Text;
  const bool ctrl = in.ctrl && !in.alt;  // AltGr (Ctrl+Alt) types characters
  const bool inText = in.focus != ShortcutFocus::Other;
  // From the input, Tab goes to the output; from the output, or with the focus elsewhere on the
  // text page, it goes to the input.
  if (in.key == vkTab && text)
    return in.focus == ShortcutFocus::TextInput ? ShortcutAction::FocusOutput : ShortcutAction::FocusInput;
  // Select-all is taken only when a text control has the focus; otherwise Ctrl+A goes on
  // unhandled.
  if (ctrl && in.key == 'A' && text && inText) return ShortcutAction::SelectAll;
  if (in.key == vkF1) return ShortcutAction::ShowHelp;
  if (ctrl && in.key == vkReturn && text) return ShortcutAction::ConvertNow;
  if (ctrl && in.shift && in.key == 'C' && text) return ShortcutAction::CopyOutput;
  const bool busy = in.converting || in.pdfBusy;
  if (ctrl && in.key == 'O') return busy ? ShortcutAction::Swallow : ShortcutAction::Open;
  if (ctrl && in.shift && in.key == 'P') return ShortcutAction::ShowPDF;
  if (ctrl && in.key == 'S') return busy ? ShortcutAction::Swallow : ShortcutAction::Save;
  if (ctrl && in.key == 'T') return ShortcutAction::ShowText;
  if (ctrl && in.key == 'Z' && in.page == Page::PDF && in.tool == PDFTool::Edit && !in.pdfBusy)
    return ShortcutAction::EditorUndo;
  return ShortcutAction::None;
}

// Every page other than Text and PDF routes to Home. OCR while busy routes to Nothing, so no
// dialog opens and no repaint follows.
OpenRoute openRoute(Page page, PDFTool tool, bool ocrBusy) {
  if (page == Page::Text) return OpenRoute::Text;
  if (page != Page::PDF) return OpenRoute::Home;
  if (tool == PDFTool::OCR) return ocrBusy ? OpenRoute::Nothing : OpenRoute::OCR;
  if (tool == PDFTool::Edit) return OpenRoute::Edit;
  if (tool == PDFTool::Merge) return OpenRoute::Merge;
  if (tool == PDFTool::Images) return OpenRoute::Images;
  if (tool == PDFTool::Office) return OpenRoute::Office;
  if (tool == PDFTool::Convert) return OpenRoute::Convert;
  if (tool == PDFTool::Compress) return OpenRoute::Compress;
  return OpenRoute::Home;
}

// Images and Office each choose per-file or combined saving by their own mode only; pages other
// than Text and PDF save the ready result.
SaveRoute saveRoute(Page page, PDFTool tool, PDFMode imageMode, PDFMode officeMode) {
  if (page == Page::Text) return SaveRoute::Text;
  if (page != Page::PDF) return SaveRoute::Ready;
  if (tool == PDFTool::OCR) return SaveRoute::OCR;
  if (tool == PDFTool::Edit) return SaveRoute::Edit;
  if (tool == PDFTool::Merge) return SaveRoute::Merge;
  if (tool == PDFTool::Images) return imageMode == PDFMode::Separate ? SaveRoute::ImagesSeparate : SaveRoute::ImagesCombined;
  if (tool == PDFTool::Office) return officeMode == PDFMode::Separate ? SaveRoute::OfficeSeparate : SaveRoute::OfficeCombined;
  if (tool == PDFTool::Convert) return SaveRoute::Convert;
  if (tool == PDFTool::Compress) return SaveRoute::Compress;
  return SaveRoute::Ready;
}

Result<std::string> readTextFileForInput(const std::string& path) {
  // The size first: a large file is refused without reading it into memory.
  std::error_code ec;
  // If the size cannot be read (for example, the file is missing), ec is set and the limit check
  // is skipped; readFile then reports its own error.
  const uintmax_t size = std::filesystem::file_size(toPath(path), ec);
  constexpr const char* tooLarge = "Matn 500 000 baytdan katta";
  // A file of exactly 500,000 bytes passes and one of 500,001 is refused here without being
  // opened.
  if (!ec && size > textFileLimit) return fail(tooLarge);
  auto bytes = readFile(path, textFileLimit);
  if (!bytes) {
    // It grew past the limit between the two looks.
    if (!ec && std::filesystem::file_size(toPath(path), ec) > textFileLimit) return fail(tooLarge);
    return std::unexpected(bytes.error());
  }
  auto decoded = decodeTextBytes(std::move(*bytes));
  if (!decoded) return std::unexpected(decoded.error());
  // Only the decoded text is kept; whatever else decodeTextBytes returns is dropped.
  return std::move(decoded->Text);
}

namespace {

// A cancelled dialog does nothing. A failed read shows the error and leaves the input and the
// history alone. A successful one sets the input, records "Matn ochilgan" in the history and
// schedules the text work.
void openTextFile() {
  const std::string path = chooseFile("txt");
  if (path.empty()) return;
  auto text = readTextFileForInput(path);
  if (!text) {
    showError(text.error());
    return;
  }
  textHooks().setInput(*text);
  addHistory(path, "Matn ochilgan");
  scheduleText();
}

// With an empty output the function returns before any dialog is shown.
void saveTextOutput() {
  const std::string out = textHooks().outputText();
  if (out.empty()) return;
  const std::string path = chooseSavePath("Matn.txt", "");
  if (path.empty()) return;
  // The control's text as it is: UTF-8, its CR LF line ends, no byte-order mark.
  if (auto st = writeUserResult(path, out); !st) showError(st.error());
}

}  // namespace

// Each route opens its own picker, and an empty choice changes no tool state. The Home route sets
// the page to Home before its dialog, so even a cancelled choice leaves the window on Home. The
// editor takes only the first chosen path. Every route except Nothing ends in a repaint.
void openCurrentFile() {
  switch (openRoute(currentPage, pdfTool, ocrBusy)) {
    case OpenRoute::Nothing: return;
    case OpenRoute::Text: openTextFile(); return;
    case OpenRoute::OCR:
      if (auto paths = choosePDFFilesMulti(); !paths.empty()) selectOCR(paths);
      break;
    case OpenRoute::Edit:
      if (auto paths = choosePDFUtilityFilesMulti("PDF tahrirlash"); !paths.empty()) setEditorPDF(paths[0]);
      break;
    case OpenRoute::Merge:
      if (auto paths = choosePDFFilesMulti(); !paths.empty()) addMergePDFFiles(paths);
      break;
    case OpenRoute::Images:
      if (auto paths = chooseImagesMulti(); !paths.empty()) addImageFiles(paths);
      break;
    case OpenRoute::Office:
      if (auto paths = chooseOfficeFilesMulti(); !paths.empty()) addOfficeFiles(paths);
      break;
    case OpenRoute::Convert:
      if (auto paths = choosePDFUtilityFilesMulti("PDF tanlash"); !paths.empty())
        addUtilityPDFFiles(convertFiles, paths, "PDF tanlandi");
      break;
    case OpenRoute::Compress:
      if (auto paths = choosePDFUtilityFilesMulti("PDF tanlash"); !paths.empty())
        addUtilityPDFFiles(compressFiles, paths, "PDF tanlandi");
      break;
    case OpenRoute::Home:
      currentPage = Page::Home;
      if (auto path = chooseFile(""); !path.empty()) validateAndSetFile(path);
      break;
  }
  repaintWindow();
}

// Every route maps to exactly one saver; unlike openCurrentFile, no repaint follows here.
void saveCurrent() {
  switch (saveRoute(currentPage, pdfTool, imagePDFMode, officePDFMode)) {
    case SaveRoute::OCR: saveOCR(); break;
    case SaveRoute::Text: saveTextOutput(); break;
    case SaveRoute::Edit: saveEditorPDFResult(); break;
    case SaveRoute::Merge: saveMergePDFResult(); break;
    case SaveRoute::ImagesSeparate: saveImageSeparateResults(); break;
    case SaveRoute::ImagesCombined: saveCombinedPDFResult(); break;
    case SaveRoute::OfficeSeparate: saveOfficeSeparateResults(); break;
    case SaveRoute::OfficeCombined: saveOfficePDFResult(); break;
    case SaveRoute::Convert: savePDFUtilityResults(convertResults, "PDF o‘girish"); break;
    case SaveRoute::Compress: savePDFUtilityResults(compressResults, "PDF siqish"); break;
    case SaveRoute::Ready: saveReadyResult(); break;
  }
}
