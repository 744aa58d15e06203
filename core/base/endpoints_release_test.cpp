// The endpoint settings compiled as the release build compiles them: endpoints.json may point
// the services at other https addresses, but never changes the update address, its key or the
// trusted hosts, and never brings in a plain http address.
#include <gtest/gtest.h>

#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "tests/test_env.h"

namespace {

std::string builtIn(std::string_view key) {
  for (const auto& row : endpointTable())
    if (key == row.Key) return row.Default;
  return "";
}

}  // namespace

TEST(ReleaseEndpoints, UpdateSettingsAndTrustedHostsComeOnlyFromTheBuild) {
  ASSERT_TRUE(releaseEndpointRules());
  TempDir dir;
  const std::string file = dir.file("endpoints.json");
  ASSERT_TRUE(writeFile(file, R"({
    "update.url": "http://127.0.0.1:8080/Dokvela.exe",
    "update.public_key": "0000000000000000000000000000000000000000000000000000000000000000",
    "trusted_hosts": "127.0.0.1,evil.example",
    "sejda.site": "http://127.0.0.1:9000",
    "pdf24.upload_hosts": "a.example, http://b.example",
    "ilove.api": "https://api.mirror.example",
    "ocr.upload_host": "ocr.mirror.example"
  })"));
  ASSERT_TRUE(loadEndpointOverrides(file));
  for (const char* key : {"update.url", "update.public_key", "trusted_hosts", "sejda.site", "pdf24.upload_hosts"})
    EXPECT_EQ(endpoint(key), builtIn(key)) << key;
  EXPECT_TRUE(extraTrustedHosts().empty());
  EXPECT_EQ(endpoint("ilove.api"), "https://api.mirror.example");
  EXPECT_EQ(endpoint("ocr.upload_host"), "ocr.mirror.example");

  // A link card's value is kept only as an https address (the phone's as a number).
  ASSERT_TRUE(writeFile(file, R"json({
    "contact.website": "C:\\Windows\\System32\\calc.exe",
    "video.course_computer": "\\\\198.51.100.7\\share\\x.exe",
    "video.course_word": "file:C:/Users/Public/x.exe",
    "video.course_excel": "%SystemRoot%\\System32\\cmd.exe",
    "video.youtube_channel": "javascript:alert(1)",
    "video.telegram": "t.me/Norvelin",
    "contact.telegram_channel": "HTTPS://t.me/mirror",
    "contact.phone_link": "tel:+998901234567"
  })json"));
  ASSERT_TRUE(loadEndpointOverrides(file));
  for (const char* key : {"contact.website", "video.course_computer", "video.course_word", "video.course_excel",
                          "video.youtube_channel", "video.telegram"})
    EXPECT_EQ(endpoint(key), builtIn(key)) << key;
  EXPECT_EQ(endpoint("contact.telegram_channel"), "HTTPS://t.me/mirror");
  EXPECT_EQ(endpoint("contact.phone_link"), "tel:+998901234567");

  // The same rules hold for overrides set directly.
  setEndpointOverrides({{"update.url", "https://mirror.example/Dokvela.exe"}, {"trusted_hosts", "127.0.0.1"}});
  EXPECT_EQ(endpoint("update.url"), builtIn("update.url"));
  EXPECT_TRUE(extraTrustedHosts().empty());
  setEndpointOverrides({});
}
