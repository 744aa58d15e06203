#include "core/shared/prompt.h"

#include <algorithm>

PromptLayout promptLayout(int n) {
  PromptLayout l;
  l.width = 560;
  l.height = 84 * n + 150;
  for (int i = 0; i < n; ++i) {
    bool multi = n >= 3 && i < n - 1;
    l.fields.push_back({{20, 84 * i + 22, 500, 22}, {20, 84 * i + 48, 500, multi ? 44 : 32}, multi});
  }
  int buttons = l.height - 86;
  l.save = {300, buttons, 105, 36};
  l.cancel = {415, buttons, 105, 36};
  return l;
}

Point centredOnScreen(int screenW, int screenH, int w, int h) {
  return {std::max(0, (screenW - w) / 2), std::max(0, (screenH - h) / 2)};
}
