// services.dat through Windows data protection (Wine's crypt32).
#include <gtest/gtest.h>

#include <filesystem>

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

  ASSERT_TRUE(writeDraft(dir.file("text-draft.json"), {"Salom", "spell", Direction::CyrToLat, "x"}));
  ASSERT_TRUE(writeDraft(dir.file("text-draft.json"), {"Xayr", "spell", Direction::CyrToLat, "x"}));
  auto d = readDraft(dir.file("text-draft.json"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Text, "Xayr");
}

// A failed atomic write says why in the system's words, after the program's own.
TEST(StoresWin, AFailedWriteCarriesTheSystemsError) {
  TempDir dir;
  std::string path = dir.file("Qorvanex\\text-draft.json");
  ASSERT_TRUE(atomicLocal(path, "first"));
  std::error_code ec;
  ASSERT_TRUE(std::filesystem::create_directory(toPath(ownTempName(path)), ec));  // a folder where the temporary file goes
  auto r = atomicLocal(path, "second");
  ASSERT_FALSE(r);
  const std::string own = "faylni yozib bo‘lmadi: " + ownTempName(path) + ": ";
  EXPECT_TRUE(r.error().message().starts_with(own)) << r.error().message();
  EXPECT_GT(r.error().message().size(), own.size()) << r.error().message();
  EXPECT_EQ(*readFile(path), "first");
}
