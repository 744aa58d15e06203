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
      {"ilove.token", "secret", true},
      {"Update.URL", "https://mirror.example", true},  // not the setting: keys are exact
  };
  for (const auto& c : cases) {
    const std::vector<std::pair<std::string, std::string>> one{{c.key, c.value}};
    EXPECT_EQ(keptEndpointOverrides(one, true).size(), c.kept ? 1u : 0u) << c.key << " = " << c.value;
    EXPECT_EQ(keptEndpointOverrides(one, false), one) << c.key << " = " << c.value;
  }
}
