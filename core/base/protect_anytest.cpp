// Protection for the current user: real crypt32 under Wine, the POSIX side natively.
#include "core/base/protect.h"

#include <gtest/gtest.h>

#include "tests/test_env.h"

TEST(Protect, RoundTripAndRefusals) {
  ScopedConfigFolder home;  // the POSIX key file goes here, not into the real configuration folder
  std::string secret = R"({"spell_token":"$2y$10$abc","ocr_refresh":"r‘t"})";
  auto blob = protectSettings(secret, false);
  ASSERT_TRUE(blob) << blob.error().message();
  EXPECT_EQ(blob->find("spell_token"), std::string::npos);  // not stored in the clear
  auto back = protectSettings(*blob, true);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, secret);

  for (bool unprotect : {false, true}) {
    auto empty = protectSettings("", unprotect);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message(), "Bo‘sh sozlamalar");
  }
  std::string tampered = *blob;
  tampered[tampered.size() / 2] ^= 0x5a;
  EXPECT_FALSE(protectSettings(tampered, true));
  EXPECT_FALSE(protectSettings("not a protected blob at all", true));
}
