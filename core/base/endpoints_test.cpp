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
