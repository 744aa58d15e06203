/*
 * Checks mainWindowPlacement against a table of screen sizes, including sizes just under and
 * exactly on the 980 and 650 thresholds. Each failure names the screen size.
 */
#include "core/startup.h"

#include <gtest/gtest.h>

TEST(MainWindowPlacement, FollowsTheScreenTable) {
  struct Case {
    int sw, sh, x, y, w, h;
  } cases[] = {
      {1920, 1080, 220, 70, 1480, 940},
      {1366, 768, 40, 40, 1286, 688},
      {1024, 768, 10, 40, 1004, 688},
      {800, 600, 10, 20, 780, 560},
      {2560, 1440, 540, 250, 1480, 940},
      {1059, 729, 10, 20, 1039, 689},  // just under both thresholds
      {1060, 730, 40, 40, 980, 650},   // exactly on them
  };
  // For 1059x729 the width is min(979,1480)=979, under 980, so it becomes 1039. The height is 649,
  // under 650, so it becomes 689.
  for (const auto& c : cases) {
    WindowPlacement p = mainWindowPlacement(c.sw, c.sh);
    EXPECT_EQ(p.X, c.x) << c.sw << "x" << c.sh;
    EXPECT_EQ(p.Y, c.y) << c.sw << "x" << c.sh;
    EXPECT_EQ(p.W, c.w) << c.sw << "x" << c.sh;
    EXPECT_EQ(p.H, c.h) << c.sw << "x" << c.sh;
  }
}
