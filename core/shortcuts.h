#pragma once
// The keyboard shortcuts as plain values: which action a key press asks for on the current
// page and tool, and where "open" and "save" go for each page and PDF tool. The message loop's
// filter (shortcuts_win.h) reads the keys and the focus and carries the action out;
// openCurrentFile and saveCurrent carry out the routes with the pages' own functions.
// UI thread only.
#include <functional>
#include <string>
#include <vector>

#include "core/base/choices.h"
#include "core/base/error.h"

// Virtual-key codes the table looks at (the Windows values).
inline constexpr int vkTab = 0x09, vkReturn = 0x0D, vkF1 = 0x70;

enum class ShortcutFocus { Other, TextInput, TextOutput };

struct ShortcutInput {
  int key{0};  // virtual-key code of a WM_KEYDOWN
  bool ctrl{false}, shift{false}, alt{false};
  Page page{Page::Home};
  PDFTool tool{PDFTool::Images};
  ShortcutFocus focus{ShortcutFocus::Other};
  bool converting{false}, pdfBusy{false};
};

enum class ShortcutAction {
  None,         // not a shortcut: the message goes on
  FocusInput,   // Tab
  FocusOutput,  // Tab while the input has the focus
  SelectAll,    // Ctrl+A in a text control
  ShowHelp,     // F1
  ConvertNow,   // Ctrl+Enter
  CopyOutput,   // Ctrl+Shift+C
  Open,         // Ctrl+O
  ShowPDF,      // Ctrl+Shift+P
  Save,         // Ctrl+S
  ShowText,     // Ctrl+T
  EditorUndo,   // Ctrl+Z: consumed only when an edit was dropped
  Swallow,      // Ctrl+O or Ctrl+S while a job runs: consumed, nothing done
};

// The first matching row of the shortcut table. Ctrl rows act only while Alt is up: AltGr is
// Ctrl+Alt and types characters on many layouts.
ShortcutAction shortcutAction(const ShortcutInput& in);

// --- Open and save, by page and tool ---
enum class OpenRoute { Nothing, OCR, Text, Edit, Merge, Images, Office, Convert, Compress, Home };
OpenRoute openRoute(Page page, PDFTool tool, bool ocrBusy);

enum class SaveRoute {
  OCR, Text, Edit, Merge, ImagesSeparate, ImagesCombined, OfficeSeparate, OfficeCombined,
  Convert, Compress, Ready,
};
SaveRoute saveRoute(Page page, PDFTool tool, PDFMode imageMode, PDFMode officeMode);

// The text page's file: at most 500,000 bytes, checked before reading, then decoded.
inline constexpr size_t textFileLimit = 500000;
Result<std::string> readTextFileForInput(const std::string& path);

// Ctrl+O and Ctrl+S: the current page's open and save actions.
void openCurrentFile();
void saveCurrent();
