/*
 * Turns the dictionary dialog's rules into plain values: field geometry, where the window opens,
 * the category choices, Tab order, button hover and what Save takes. The dialog itself goes
 * through the dialog seam. dictionaryAccept reuses dictionaryRefusal, so the message and the
 * accepted values cannot disagree.
 */
#include "text/dictionary.h"

#include <algorithm>

#include "core/base/strings.h"
#include "core/shared/dialogs.h"
#include "text/engine/exception.h"

Rect dictionaryLabelRect(int i) { return {38, 99 + 78 * i, 530, 22}; }
Rect dictionaryFrameRect(int i) { return {34, 126 + 78 * i, 548, 40}; }
// Frames are 40 high, so a control gets at most 36 and keeps two pixels of frame above and below;
// for i 0 and height 20 this gives {46, 136, 524, 20}.
Rect dictionaryControlRect(int i, int controlH) {
  const Rect f = dictionaryFrameRect(i);
  const int in = i == 2 ? 4 : 12, h = std::min(controlH, f.H - 4);
  return {f.X + in, f.Y + (f.H - h) / 2, f.W - 2 * in, h};
}

// Centred on the main window, then clamped at 0: a 400 by 300 window at -8,-8 gives -126 and -98,
// both 0.
Point dictionaryOrigin(const Rect& m) {
  return {std::max(0, m.X + (m.W - dictionaryWindowW) / 2), std::max(0, m.Y + (m.H - dictionaryWindowH) / 2)};
}

DictionaryCategoryList dictionaryCategoryList(std::string_view initial) {
  DictionaryCategoryList l;
  for (auto c : dictionaryCategories) l.items.emplace_back(c);
  auto at = std::find(l.items.begin(), l.items.end(), initial);
  // An initial category that matches no item exactly (case counts, an empty one too) is appended
  // and selected, so the dialog still offers it.
  if (at == l.items.end()) {
    l.items.emplace_back(initial);
    l.selected = int(l.items.size()) - 1;
  } else {
    l.selected = int(at - l.items.begin());
  }
  return l;
}

int dictionaryNextFocus(int current, bool back) {
  if (current < 0 || current > 2) return 0;
  return back ? (current + 2) % 3 : (current + 1) % 3;
}

int dictionaryHoverAt(int x, int y) {
  if (dictionaryCancelRect.contains(x, y)) return 1;
  if (dictionarySaveRect.contains(x, y)) return 2;
  return 0;
}

std::string_view dictionaryRefusal(std::string_view latin, std::string_view cyrillic) {
  std::string_view l = trimSpace(latin), c = trimSpace(cyrillic);
  // Blank is tested first, so a blank spelling is named even when the other one is too long.
  if (l.empty() || c.empty()) return dictionaryBlankText;
  if (!exceptionSpellingFits(l) || !exceptionSpellingFits(c)) return dictionaryTooLongText;
  return {};
}

std::optional<std::vector<std::string>> dictionaryAccept(std::string_view latin, std::string_view cyrillic,
                                                         std::string_view category) {
  if (!dictionaryRefusal(latin, cyrillic).empty()) return std::nullopt;
  return std::vector<std::string>{std::string(trimSpace(latin)), std::string(trimSpace(cyrillic)),
                                  std::string(category)};
}

PromptResult promptDictionaryFields(std::string_view title, std::string_view latin, std::string_view cyrillic,
                                    std::string_view category) {
  auto& show = dialogSeam().dictionary;
  if (!show) return {};
  PromptRequest request{std::string(title),
                        {dictionaryFieldLabels.begin(), dictionaryFieldLabels.end()},
                        {std::string(latin), std::string(cyrillic), std::string(category)}};
  return show(request);
}
