#include "core/base/endpoints.h"

#include <gtest/gtest.h>

#include "core/base/fs.h"
#include "tests/test_env.h"

TEST(Endpoints, OverridesReplaceBuiltInsAndMissingFileClearsThem) {
  TempDir dir;
  auto file = dir.file("endpoints.json");
  ASSERT_TRUE(writeFile(file, R"({"trusted_hosts":" 127.0.0.1 , localhost,","unknown.key":"x","n":5})"));
  ASSERT_TRUE(loadEndpointOverrides(file));
  EXPECT_EQ(extraTrustedHosts(), (std::vector<std::string>{"127.0.0.1", "localhost"}));
  EXPECT_EQ(endpoint("unknown.key"), "x");
  EXPECT_EQ(endpoint("n"), "");  // only strings count

  ASSERT_TRUE(loadEndpointOverrides(dir.file("absent.json")));
  EXPECT_TRUE(extraTrustedHosts().empty());
  EXPECT_EQ(endpoint("unknown.key"), "");
}

TEST(Endpoints, BrokenFileIsAnErrorAndKeepsBuiltIns) {
  TempDir dir;
  auto file = dir.file("endpoints.json");
  ASSERT_TRUE(writeFile(file, "{not json"));
  setEndpointOverrides({});
  EXPECT_FALSE(loadEndpointOverrides(file));
  EXPECT_EQ(endpoint("trusted_hosts"), "");
}

TEST(Endpoints, TestBuildsKeepEveryOverride) {
  ASSERT_FALSE(releaseEndpointRules());
  setEndpointOverrides({{"update.url", "http://127.0.0.1:1/Dokvela.exe"}, {"update.public_key", "ab"},
                        {"trusted_hosts", "127.0.0.1"}});
  EXPECT_EQ(endpoint("update.url"), "http://127.0.0.1:1/Dokvela.exe");
  EXPECT_EQ(endpoint("update.public_key"), "ab");
  EXPECT_EQ(extraTrustedHosts(), std::vector<std::string>{"127.0.0.1"});
  setEndpointOverrides({});
}

TEST(Endpoints, WhatAReleaseBuildKeeps) {
  struct Case {
    const char* key;
    const char* value;
    bool kept;
  };
  const Case cases[] = {
      {"update.url", "https://mirror.example/Dokvela.exe", false},
      {"update.public_key", "00", false},
      {"trusted_hosts", "", false},
      {"ilove.api", "https://api.mirror.example", true},
      {"ilove.api", "HTTPS://api.mirror.example", true},
      {"ilove.api", "http://api.mirror.example", false},
      {"ilove.api", "HTTP://api.mirror.example", false},
      {"ilove.api", "http:/api.mirror.example", false},
      {"ilove.api", "ftp://api.mirror.example", false},
      {"ilove.api", "xhttps://api.mirror.example", false},
      {"pdf24.upload_hosts", "a.example,b.example:8443", true},
      {"pdf24.upload_hosts", "https://a.example, http://b.example", false},
      {"contact.phone_link", "tel:+998901234567", true},
      {"contact.phone_link", "https://example.uz/call", true},
      {"contact.phone_link", "file:C:/Users/Public/x.exe", false},
      {"contact.website", "https://example.uz", true},
      {"contact.website", " HTTPS://Example.uz/about ", true},
      {"contact.website", "tel:+998901234567", false},  // only the phone takes a number
      {"video.course_word", "http://youtube.example/list=word", false},
      {"video.youtube_channel", R"(C:\Windows\System32\calc.exe)", false},
      {"video.course_computer", R"(\\198.51.100.7\share\x.exe)", false},
      {"video.course_excel", "file:C:/Users/Public/x.exe", false},
      {"video.telegram", R"(%SystemRoot%\System32\cmd.exe)", false},
      {"contact.telegram_profile", "javascript:alert(1)", false},
      {"contact.telegram_channel", "t.me/Norvelix", false},
      {"contact.phone_display", "+998 71 123 45 67", true},  // shown, never opened
      {"ilove.token", "secret", true},
      {"Update.URL", "https://mirror.example", true},  // not the setting: keys are exact
  };
  for (const auto& c : cases) {
    const std::vector<std::pair<std::string, std::string>> one{{c.key, c.value}};
    EXPECT_EQ(keptEndpointOverrides(one, true).size(), c.kept ? 1u : 0u) << c.key << " = " << c.value;
    EXPECT_EQ(keptEndpointOverrides(one, false), one) << c.key << " = " << c.value;
  }
}

TEST(Endpoints, WhatALinkIs) {
  struct Case {
    const char* value;
    LinkKind kind;
  };
  const Case cases[] = {
      {"https://t.me/Norvelin", LinkKind::Https},
      {"HTTPS://T.ME/Norvelin", LinkKind::Https},
      {"  https://example.uz:8443/a?b=c#d \t", LinkKind::Https},
      {"https://youtube.example/playlist?list=PL%20x", LinkKind::Https},
      {"https://[2001:db8::1]/", LinkKind::Https},
      {"http://example.uz", LinkKind::Http},
      {"Http://example.uz/", LinkKind::Http},
      {"tel:+998901234567", LinkKind::Tel},
      {"TEL:+998-(71)-123.45.67", LinkKind::Tel},
      {"", LinkKind::None},
      {"tel:", LinkKind::None},
      {"tel:+998 90", LinkKind::None},
      {"tel:..\\calc.exe", LinkKind::None},
      {R"(C:\Windows\System32\calc.exe)", LinkKind::None},
      {"C:/Windows/System32/calc.exe", LinkKind::None},
      {R"(\\198.51.100.7\share\x.exe)", LinkKind::None},
      {"//198.51.100.7/share/x.exe", LinkKind::None},
      {"file:C:/Users/Public/x.exe", LinkKind::None},
      {"file:///C:/Users/Public/x.exe", LinkKind::None},
      {R"(%SystemRoot%\System32\cmd.exe)", LinkKind::None},
      {"javascript:alert(1)", LinkKind::None},
      {"ms-settings:", LinkKind::None},
      {"t.me/Norvelin", LinkKind::None},
      {"/videos/word", LinkKind::None},
      {"https://", LinkKind::None},
      {"https:///x", LinkKind::None},
      {"https:example.uz", LinkKind::None},
      {"https:/example.uz", LinkKind::None},
      {R"(https:\\198.51.100.7\share\x.exe)", LinkKind::None},
      {R"(https://example.uz\..\x.exe)", LinkKind::None},
      {"https://%SystemRoot%/x", LinkKind::None},
      {"https://user@example.uz/", LinkKind::None},
      {"https://example.uz/a b", LinkKind::None},
      {"https://example.uz/\"x\"", LinkKind::None},
      {"https://example.uz/\nx", LinkKind::None},
      {"https://:443/", LinkKind::None},
  };
  for (const auto& c : cases) EXPECT_EQ(linkKind(c.value), c.kind) << c.value;
}
