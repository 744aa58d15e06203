#pragma once
// The modal prompt: one labelled edit field per value, Save and Cancel. Its window and loop
// are Windows code (prompt_win.h); its layout per field count is portable, and the call
// (promptEditorFields) is one of the dialogs of core/shared/dialogs.h.
#include <string>
#include <vector>

#include "core/base/geometry.h"

struct PromptRequest {
  std::string title;
  std::vector<std::string> labels;  // one per field
  std::vector<std::string> values;  // initial texts; missing ones are empty
};

struct PromptResult {
  std::vector<std::string> values;  // the field texts when saved
  bool accepted{false};
};

struct PromptField {
  Rect label;
  Rect edit;
  bool multiLine{false};
};
struct PromptLayout {
  int width{0};   // outer window size
  int height{0};
  std::vector<PromptField> fields;
  Rect save;
  Rect cancel;
};
// The window of n fields: 560 x (84n + 150); with three fields or more every field but the
// last is a 44-pixel multi-line edit, the others 32-pixel single-line ones.
PromptLayout promptLayout(int n);
// Top-left corner that centres a window on a screen, never negative.
Point centredOnScreen(int screenW, int screenH, int w, int h);
