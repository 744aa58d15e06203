#pragma once
// Test fixture: the settings folder of this user points into a fresh temporary folder, and the
// process-wide settings and hooks start from their defaults.
#include <gtest/gtest.h>

#include <string>

#include "core/base/fs.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "core/shared/wording.h"
#include "tests/test_env.h"

class SettingsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    appSettings = defaultSettings();
    proSettings = ProSettings{};
    copyRuntimeSettings();
    settingsHooks() = {};
    resultHooks() = {};
    updateAddressSetting = "https://updates.example/Dokvela.exe";
  }
  void TearDown() override {
    settingsHooks() = {};
    resultHooks() = {};
  }
  std::string folder() const { return dir_.file("Qorvanex"); }
  std::string read(const std::string& path) const { return readFile(path).value_or("<missing>"); }
  void write(const std::string& path, std::string_view bytes) const {
    std::filesystem::create_directories(toPath(path).parent_path());
    ASSERT_TRUE(writeFile(path, bytes));
  }

  ScopedConfigFolder config_;
  const TempDir& dir_ = config_.dir();
};
