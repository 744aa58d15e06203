/*
 * Checks that only an Error-kind status line is rewritten. A Working line that names a service
 * stays word for word, and a second pass leaves the replaced text unchanged.
 */
#include "paint/frame.h"

#include <gtest/gtest.h>

#include "core/shared/window_state.h"

TEST(Frame, OnlyErrorStatusLinesAreSanitised) {
  homeStatus = "Yuklash https://example.test/upload bajarilmadi";
  homeStatusKind = StatusKind::Error;
  pdfStatus = "PDF24 ga yuklanmoqda";  // progress naming a service stays as it is
  pdfStatusKind = StatusKind::Working;
  sanitizeStatusLines();
  EXPECT_EQ(homeStatus.find("https://"), std::string::npos);
  EXPECT_FALSE(homeStatus.empty());
  EXPECT_EQ(pdfStatus, "PDF24 ga yuklanmoqda");
  const std::string once = homeStatus;
  sanitizeStatusLines();
  EXPECT_EQ(homeStatus, once);  // stays replaced
  // Puts the shared status globals back to Normal and empty so later tests start clean.
  homeStatusKind = pdfStatusKind = StatusKind::Normal;
  homeStatus = pdfStatus = "";
}
