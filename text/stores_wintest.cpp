// services.dat through Windows data protection (Wine's crypt32).
#include <gtest/gtest.h>

#include "core/base/fs.h"
#include "tests/test_env.h"
#include "text/stores.h"

TEST(StoresWin, ServicesFileThroughCrypt32) {
  TempDir dir;
  std::string path = dir.file("Qorvanex\\services.dat");
  ASSERT_TRUE(writeEnhanced(path, {"secret-token", "refresh"}, nullptr));
  auto raw = readFile(path);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->find("secret-token"), std::string::npos);
  auto back = readEnhanced(path, {"default", ""}, nullptr);
  EXPECT_EQ(back.SpellToken, "secret-token");
  EXPECT_EQ(back.OCRRefresh, "refresh");

  ASSERT_TRUE(writeFile(path, R"({"spell_token":"plain"})"));  // not a protected blob: ignored
  EXPECT_EQ(readEnhanced(path, {"default", ""}, nullptr).SpellToken, "default");

  ASSERT_TRUE(writeDraft(dir.file("text-draft.json"), {"Salom", "spell", "cyrtolat", "x"}));
  ASSERT_TRUE(writeDraft(dir.file("text-draft.json"), {"Xayr", "spell", "cyrtolat", "x"}));
  auto d = readDraft(dir.file("text-draft.json"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Text, "Xayr");
}
