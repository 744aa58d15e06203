#include <gtest/gtest.h>

#include "core/shared/dialogs.h"
#include "core/shared/prompt.h"

TEST(Prompt, LayoutPerFieldCount) {
  PromptLayout one = promptLayout(1);
  EXPECT_EQ(one.height, 234);
  ASSERT_EQ(one.fields.size(), 1u);
  EXPECT_FALSE(one.fields[0].multiLine);
  EXPECT_EQ(one.fields[0].edit, (Rect{20, 48, 500, 32}));

  PromptLayout two = promptLayout(2);
  EXPECT_EQ(two.width, 560);
  EXPECT_EQ(two.height, 318);
  EXPECT_FALSE(two.fields[0].multiLine);
  EXPECT_FALSE(two.fields[1].multiLine);
  EXPECT_EQ(two.fields[1].label, (Rect{20, 106, 500, 22}));
  EXPECT_EQ(two.fields[1].edit, (Rect{20, 132, 500, 32}));
  EXPECT_EQ(two.save, (Rect{300, 232, 105, 36}));
  EXPECT_EQ(two.cancel, (Rect{415, 232, 105, 36}));

  PromptLayout three = promptLayout(3);
  EXPECT_EQ(three.height, 402);
  EXPECT_TRUE(three.fields[0].multiLine);
  EXPECT_TRUE(three.fields[1].multiLine);
  EXPECT_FALSE(three.fields[2].multiLine);
  EXPECT_EQ(three.fields[0].edit, (Rect{20, 48, 500, 44}));
  EXPECT_EQ(three.fields[2].edit, (Rect{20, 216, 500, 32}));
  EXPECT_EQ(three.save.Y, 316);
}

TEST(Prompt, CentredNeverNegative) {
  EXPECT_EQ(centredOnScreen(1920, 1080, 560, 318), (Point{680, 381}));
  EXPECT_EQ(centredOnScreen(400, 300, 560, 318), (Point{0, 0}));
}

TEST(Prompt, NoLabelsReturnsAtOnce) {
  int shown = 0;
  ScopedDialogSeam scope({{}, {}, [&](const PromptRequest&) {
                            ++shown;
                            return PromptResult{{"x"}, true};
                          }});
  PromptResult r = promptEditorFields("Tahrirlash", {}, {"a"});
  EXPECT_FALSE(r.accepted);
  EXPECT_TRUE(r.values.empty());
  EXPECT_EQ(shown, 0);
  r = promptEditorFields("Tahrirlash", {"Matn"}, {"a"});
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(shown, 1);
}
