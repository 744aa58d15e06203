// services.dat and text-draft.json: round trips, defaults and the atomic write.
#include "text/stores.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/base/fs.h"
#include "tests/test_env.h"

namespace {
// A stand-in protection that is visibly not the identity, so the tests see it was applied.
Result<std::string> reversed(std::string_view bytes, bool) {
  if (bytes.empty()) return fail("Bo‘sh sozlamalar");
  return std::string(bytes.rbegin(), bytes.rend());
}
Result<std::string> foreignUser(std::string_view, bool unprotect) {
  if (unprotect) return fail("Key not valid for use in specified state.");
  return std::string("blob");
}
}  // namespace

TEST(Stores, ServicesFileRoundTripAndDefaults) {
  TempDir dir;
  std::string path = dir.file("Qorvanex/services.dat");
  EnhancedSettings defaults{"$2y$10$default", ""};
  EXPECT_EQ(readEnhanced(path, defaults, reversed).SpellToken, "$2y$10$default");  // no file yet

  EnhancedSettings s{"tok‘en", "refresh-1"};
  ASSERT_TRUE(writeEnhanced(path, s, reversed));
  auto raw = readFile(path);
  ASSERT_TRUE(raw);
  EXPECT_EQ(std::string(raw->rbegin(), raw->rend()), R"({"spell_token":"tok‘en","ocr_refresh":"refresh-1"})");
  auto back = readEnhanced(path, defaults, reversed);
  EXPECT_EQ(back.SpellToken, "tok‘en");
  EXPECT_EQ(back.OCRRefresh, "refresh-1");
  EXPECT_FALSE(std::filesystem::exists(toPath(ownTempName(path))));

  struct Case {
    const char* json;
    const char* spell;
    const char* refresh;
  };
  for (Case k : {Case{R"({"spell_token":""})", "", ""},                // an empty token is kept
                 Case{R"({"ocr_refresh":"r2"})", "$2y$10$default", "r2"},  // absent key: default
                 Case{R"({"SPELL_TOKEN":"x","Ocr_Refresh":"y"})", "x", "y"},
                 Case{R"({"spell_token":"x")", "$2y$10$default", ""},   // does not decode
                 Case{R"([1,2])", "$2y$10$default", ""}}) {
    std::string js = k.json;
    ASSERT_TRUE(writeFile(path, std::string(js.rbegin(), js.rend())));
    auto got = readEnhanced(path, defaults, reversed);
    EXPECT_EQ(got.SpellToken, k.spell) << k.json;
    EXPECT_EQ(got.OCRRefresh, k.refresh) << k.json;
  }
  ASSERT_TRUE(writeFile(path, ""));
  EXPECT_EQ(readEnhanced(path, defaults, reversed).SpellToken, "$2y$10$default");
  ASSERT_TRUE(writeFile(path, "blob"));
  EXPECT_EQ(readEnhanced(path, defaults, foreignUser).SpellToken, "$2y$10$default");
}

TEST(Stores, ServicesFileThroughTheRealProtection) {
  ScopedConfigFolder config;  // the POSIX key file of the protection goes here
  std::string path = config.dir().file("services.dat");
  ASSERT_TRUE(writeEnhanced(path, {"secret-token", "r"}, nullptr));
  auto raw = readFile(path);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->find("secret-token"), std::string::npos);
  EXPECT_EQ(readEnhanced(path, {}, nullptr).SpellToken, "secret-token");
}

TEST(Stores, DraftRoundTripAndWhatIsRestored) {
  TempDir dir;
  std::string path = dir.file("Qorvanex/text-draft.json");
  TextDraft d{"Salom\ndunyo", "spell", Direction::CyrToLat, "2026-12-05T14:03:09+05:00"};
  ASSERT_TRUE(writeDraft(path, d));
  auto raw = readFile(path);
  ASSERT_TRUE(raw);
  EXPECT_EQ(*raw, R"({"Text":"Salom\ndunyo","Mode":"spell","Direction":"cyrtolat","At":"2026-12-05T14:03:09+05:00"})");
  auto back = readDraft(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Text, "Salom\ndunyo");
  EXPECT_EQ(back->Direction, Direction::CyrToLat);
  // A draft read without a direction is written without one.
  EXPECT_EQ(encodeDraft({"t", "translate", std::nullopt, ""}), R"({"Text":"t","Mode":"translate","At":""})");

  // The codes are read from the file once; the workspace takes only what they name.
  struct Case {
    const char* mode;
    const char* direction;
    const char* wantMode;
    std::optional<Direction> wantDirection;
  };
  for (Case k : {Case{"spell", "cyrtolat", "spell", Direction::CyrToLat},
                 Case{"grammar", "lattocyr", "grammar", Direction::LatToCyr},
                 Case{"translate", "LATTOCYR", "translate", std::nullopt}, Case{"", "x", "translate", std::nullopt}}) {
    ASSERT_TRUE(writeFile(path, std::string(R"({"Text":"t","Mode":")") + k.mode + R"(","Direction":")" + k.direction +
                                    R"("})"));
    auto read = readDraft(path);
    ASSERT_TRUE(read) << k.direction;
    EXPECT_EQ(read->Direction, k.wantDirection) << k.direction;
    std::string mode = "translate";
    Direction direction = Direction::CyrToLat;
    applyDraftChoices(*read, mode, direction);
    EXPECT_EQ(mode, k.wantMode) << k.mode;
    EXPECT_EQ(direction, k.wantDirection.value_or(Direction::CyrToLat)) << k.direction;
  }

  ASSERT_TRUE(writeDraft(path, {"", "spell", Direction::CyrToLat, ""}));  // an empty text is saved...
  EXPECT_FALSE(readDraft(path));                                          // ...but restores nothing
  ASSERT_TRUE(writeFile(path, "{not json"));
  EXPECT_FALSE(readDraft(path));
  EXPECT_FALSE(readDraft(dir.file("missing.json")));
}

TEST(Stores, AtomicWriteReplacesWholeOrNotAtAll) {
  TempDir dir;
  std::string path = dir.file("a/b/text-draft.json");
  ASSERT_TRUE(atomicLocal(path, "first"));
  EXPECT_EQ(std::filesystem::status(toPath(dir.file("a/b"))).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  EXPECT_EQ(std::filesystem::status(toPath(path)).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(atomicLocal(path, "second"));
  EXPECT_EQ(*readFile(path), "second");
  EXPECT_FALSE(std::filesystem::exists(toPath(ownTempName(path))));

  // The .tmp cannot be made (a folder stands in its place): the old file stays as it was, and
  // the error says in the system's words why.
  std::filesystem::create_directory(toPath(ownTempName(path)));
  auto tmpFailed = atomicLocal(path, "third");
  ASSERT_FALSE(tmpFailed);
  EXPECT_EQ(tmpFailed.error().message(), "faylni yozib bo‘lmadi: " + ownTempName(path) + ": " + std::strerror(EISDIR));
  EXPECT_EQ(*readFile(path), "second");

  // The move fails (a folder with a file in it stands at the path).
  std::string blocked = dir.file("c/services.dat");
  std::filesystem::create_directories(toPath(blocked + "/inside"));
  auto moveFailed = atomicLocal(blocked, "x");
  ASSERT_FALSE(moveFailed);
  EXPECT_EQ(moveFailed.error().message(), "faylni almashtirib bo‘lmadi: " + blocked + ": " + std::strerror(EISDIR));
}

TEST(Stores, LocalTimeInRFC3339) {
  std::time_t t = 1796479389;  // 2026-12-05T14:03:09Z
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(rfc3339Local(t), "2026-12-05T14:03:09Z");
  setenv("TZ", "Asia/Tashkent", 1);
  tzset();
  EXPECT_EQ(rfc3339Local(t), "2026-12-05T19:03:09+05:00");
  setenv("TZ", "America/St_Johns", 1);
  tzset();
  EXPECT_EQ(rfc3339Local(t), "2026-12-05T10:33:09-03:30");
  unsetenv("TZ");
  tzset();
}
