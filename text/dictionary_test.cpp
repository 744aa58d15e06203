/*
 * Checks the dictionary dialog's plain rules without any window: the category list, Tab order and
 * button hover, what Save takes or refuses and why, the layout arithmetic and placement, and that
 * promptDictionaryFields asks through the dialog seam and gets nothing when the seam is empty.
 */
#include "text/dictionary.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/shared/dialogs.h"
#include "text/engine/exception.h"

namespace {

TEST(Dictionary, CategoryListKeepsAnUnknownCategoryAsAFifthChoice) {
  struct Case {
    const char* initial;
    size_t items;
    int selected;
  };
  // An exact match keeps four items and selects its index. An unknown name, one that differs only
  // in case, or an empty one becomes a fifth item, selected at 4. Index 2 staying "Qisqartma"
  // shows that the fixed four come first.
  for (const Case& c : {Case{"Ism-familiya", 4, 0}, Case{"Istisno", 4, 3}, Case{"Tashkilot / joy", 4, 1},
                        Case{"Shahar", 5, 4}, Case{"istisno", 5, 4}, Case{"", 5, 4}}) {
    const DictionaryCategoryList l = dictionaryCategoryList(c.initial);
    ASSERT_EQ(l.items.size(), c.items) << c.initial;
    EXPECT_EQ(l.selected, c.selected) << c.initial;
    EXPECT_EQ(l.items[size_t(l.selected)], c.initial);
    EXPECT_EQ(l.items[2], "Qisqartma");
  }
}

TEST(Dictionary, TabOrderAndHover) {
  struct Case {
    int from;
    bool back;
    int to;
  };
  // -1 goes to the Latin edit both ways, because any value outside 0 to 2 maps to 0.
  for (const Case& c : {Case{0, false, 1}, Case{1, false, 2}, Case{2, false, 0}, Case{0, true, 2},
                        Case{2, true, 1}, Case{1, true, 0}, Case{-1, false, 0}, Case{-1, true, 0}}) {
    EXPECT_EQ(dictionaryNextFocus(c.from, c.back), c.to) << c.from << c.back;
  }
  struct Point2 {
    int x, y, hover;
  };
  // Edge pixels: Cancel spans x 184 to 323 and y 374 to 417, so 324 and 418 miss; Save starts at
  // 338.
  for (const Point2& p : {Point2{184, 374, 1}, Point2{323, 417, 1}, Point2{324, 400, 0}, Point2{338, 374, 2},
                          Point2{477, 417, 2}, Point2{478, 400, 0}, Point2{400, 418, 0}, Point2{250, 373, 0}}) {
    EXPECT_EQ(dictionaryHoverAt(p.x, p.y), p.hover) << p.x << "," << p.y;
  }
}

TEST(Dictionary, SaveTakesTrimmedSpellingsAndTheCategoryAsListed) {
  auto v = dictionaryAccept("  Toshkent\t", " Тошкент  ", " Tashkilot / joy ");
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, (std::vector<std::string>{"Toshkent", "Тошкент", " Tashkilot / joy "}));
  EXPECT_FALSE(dictionaryAccept("Toshkent", "   ", "Istisno"));
  EXPECT_FALSE(dictionaryAccept("\u00a0", "Тошкент", "Istisno"));  // a no-break space is blank too
  EXPECT_FALSE(dictionaryAccept("", "", ""));
}

// A spelling may hold 100 code points (letters of two bytes count once), trimmed; a blank one is
// named first.
TEST(Dictionary, SaveRefusesBlankAndOverlongSpellingsWithTheirMessages) {
  std::string cyr100;
  // Each "ш" is two bytes in UTF-8, so cyr100 is 200 bytes yet sits exactly at the 100 code point
  // limit.
  for (int k = 0; k < 100; ++k) cyr100 += "ш";
  const std::string latin100(100, 'a');
  const struct {
    std::string Latin, Cyrillic;
    std::string_view Refusal;
  } cases[] = {
      {"Toshkent", "Тошкент", ""},
      {latin100, cyr100, ""},
      {"  " + latin100 + " ", cyr100 + "	", ""},
      {latin100 + "a", cyr100, dictionaryTooLongText},
      {"a", cyr100 + "ш", dictionaryTooLongText},
      {latin100 + "a", " ", dictionaryBlankText},
      {"", "", dictionaryBlankText},
  };
  // The third case fits only after trimming. A 101st code point on either side is refused. In the
  // sixth case, the blank Cyrillic spelling is reported instead of the overlong Latin one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Latin + " / " + c.Cyrillic);
    EXPECT_EQ(dictionaryRefusal(c.Latin, c.Cyrillic), c.Refusal);
    EXPECT_EQ(dictionaryAccept(c.Latin, c.Cyrillic, "Istisno").has_value(), c.Refusal.empty());
  }
  EXPECT_NE(dictionaryTooLongText.find(" " + std::to_string(exceptionMaxLength) + " "), std::string_view::npos)
      << "the message names the limit";
}

TEST(Dictionary, LayoutAndPlacement) {
  EXPECT_EQ(dictionaryLabelRect(0), (Rect{38, 99, 530, 22}));
  EXPECT_EQ(dictionaryLabelRect(2), (Rect{38, 255, 530, 22}));
  EXPECT_EQ(dictionaryFrameRect(1), (Rect{34, 204, 548, 40}));
  // The fields lie inside their frames, their middles at the frames' middles; a control taller
  // than its frame keeps two pixels of it.
  for (int i = 0; i < 3; ++i)
    for (const int h : {18, 22, 27, 60}) {
      const Rect f = dictionaryFrameRect(i), e = dictionaryControlRect(i, h);
      EXPECT_TRUE(f.contains(e.X, e.Y) && f.contains(e.X + e.W - 1, e.Y + e.H - 1)) << i << " " << h;
      // A control of odd height cannot be centred exactly: for 27 its top is 6 below the frame's,
      // so its middle is at 19 against the frame's 20, hence a tolerance of one.
      EXPECT_LE(std::abs((e.Y + e.H / 2) - (f.Y + f.H / 2)), 1) << i << " " << h;
      EXPECT_EQ(e.H, std::min(h, f.H - 4)) << i << " " << h;
    }
  EXPECT_EQ(dictionaryControlRect(0, 20), (Rect{46, 136, 524, 20}));
  // (1920 - 636) / 2 = 642 and (1080 - 480) / 2 = 300; the next case clamps -126 and -98 to 0.
  EXPECT_EQ(dictionaryOrigin({0, 0, 1920, 1080}), (Point{642, 300}));
  EXPECT_EQ(dictionaryOrigin({-8, -8, 400, 300}), (Point{0, 0}));
}

TEST(Dictionary, PromptGoesThroughTheSeam) {
  std::vector<PromptRequest> asked;
  ScopedDialogSeam seam(DialogSeam{.dictionary = [&](const PromptRequest& r) {
    asked.push_back(r);
    return PromptResult{{"a", "б", "Istisno"}, true};
  }});
  const PromptResult r = promptDictionaryFields("Istisno lug‘ati", "Tovmir", "Товмир", "Ism-familiya");
  EXPECT_TRUE(r.accepted);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Istisno lug‘ati");
  EXPECT_EQ(asked[0].labels, (std::vector<std::string>{"Lotincha yozilishi", "Kirillcha yozilishi", "Lug‘at turi"}));
  EXPECT_EQ(asked[0].values, (std::vector<std::string>{"Tovmir", "Товмир", "Ism-familiya"}));
  // An empty seam has no dictionary handler, so the prompt is not shown and is not accepted.
  ScopedDialogSeam none(DialogSeam{});
  EXPECT_FALSE(promptDictionaryFields("x", "", "", "").accepted);
}

}  // namespace
