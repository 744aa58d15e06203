#pragma once
// The exception dictionary's dialog: one rule's Latin spelling, Cyrillic spelling and category,
// in a modal window of its own over the disabled main window. The dialog only checks that both
// spellings are given and returns the three values; the settings page tests duplicates, stores
// the rule and reconverts (paint/settings_page.h).
//
// The call is promptDictionaryFields, through `dialogSeam().dictionary` (core/shared/dialogs.h; the
// Windows side is text/dictionary_win.h, tests answer for it). Here: the dialog's rules as plain values: its
// fixed layout in client pixels, the category list, the Tab order, the hover test of its two
// buttons and what Save accepts. UI thread only.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shared/prompt.h"
#include "paint/kit/kit.h"

inline constexpr std::array<std::string_view, 3> dictionaryFieldLabels{"Lotincha yozilishi", "Kirillcha yozilishi",
                                                                       "Lug‘at turi"};
inline constexpr std::array<std::string_view, 4> dictionaryCategories{"Ism-familiya", "Tashkilot / joy", "Qisqartma",
                                                                      "Istisno"};
inline constexpr std::string_view dictionarySubtitle = "So‘zning ikki yozilishi va turini belgilang";
inline constexpr std::string_view dictionaryKeysHint = "Enter - saqlash     Esc - bekor qilish";
inline constexpr std::string_view dictionaryBlankText = "Lotincha va Kirillcha yozilishini kiriting.";
// A spelling longer than exceptionMaxLength (text/engine/exception.h) code points.
inline constexpr std::string_view dictionaryTooLongText = "Lotincha va Kirillcha yozilishi 100 belgidan oshmasligi kerak.";
inline constexpr std::string_view dictionaryBoxCaption = "Istisno lug‘ati";

// Shows the dialog with the three initial values; on Save the Latin and Cyrillic spellings
// trimmed and the category as chosen, with accepted true. Cancelled, not shown (another prompt
// or dialog is open) or not created: no values, not accepted.
PromptResult promptDictionaryFields(std::string_view title, std::string_view latin, std::string_view cyrillic,
                                    std::string_view category);

// The window, its controls and buttons (client pixels).
inline constexpr int dictionaryWindowW = 636, dictionaryWindowH = 480;
inline constexpr int idDictionaryLatin = 9100, idDictionaryCyrillic = 9101, idDictionaryCategory = 9102;
inline constexpr int dictionarySaveCommand = 1001, dictionaryCancelCommand = 1002;
inline constexpr int dictionaryListH = 180;  // the combo box with its open list
inline constexpr Rect dictionaryCancelRect{184, 374, 140, 44};
inline constexpr Rect dictionarySaveRect{338, 374, 140, 44};
// Field label i and the frame the dialog draws around field i (the two edits, the combo box).
Rect dictionaryLabelRect(int i);
Rect dictionaryFrameRect(int i);
// Field i, controlH pixels high (an edit: one line of its font; the combo box: its closed
// height), centred in its frame so that its text sits in the frame's middle: the edits 12 pixels
// in from the frame's sides, the combo box 4 (its own border is cut off, the frame shows instead).
Rect dictionaryControlRect(int i, int controlH);

// Where the dialog goes: centred over the main window, never left of or above the screen.
Point dictionaryOrigin(const Rect& mainWindow);

// The combo box's items: the four categories, then the initial one when it is none of them
// exactly; and the item selected at first.
struct DictionaryCategoryList {
  std::vector<std::string> items;
  int selected{0};
};
DictionaryCategoryList dictionaryCategoryList(std::string_view initial);

// Tab order Latin (0), Cyrillic (1), category (2), cyclic; back for Shift+Tab. From none of
// them (−1) Tab goes to the Latin edit.
int dictionaryNextFocus(int current, bool back);

// 1 over Cancel, 2 over Save, else 0.
int dictionaryHoverAt(int x, int y);

// What Save takes: both spellings trimmed, not empty and no longer than exceptionMaxLength code
// points, the category unchanged; nothing otherwise (the dialog then says dictionaryRefusal and
// stays open).
std::optional<std::vector<std::string>> dictionaryAccept(std::string_view latin, std::string_view cyrillic,
                                                         std::string_view category);
// Why Save takes nothing: dictionaryBlankText or dictionaryTooLongText; empty when it takes them.
std::string_view dictionaryRefusal(std::string_view latin, std::string_view cyrillic);
