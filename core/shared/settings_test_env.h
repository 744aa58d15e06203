#pragma once
// Test fixture: the settings folder of this user points into a fresh temporary folder, and the
// process-wide settings and hooks start from their defaults. Native tests only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/base/fs.h"
#include "core/shared/results.h"
#include "core/shared/settings.h"
#include "core/shared/wording.h"
#include "tests/test_env.h"

class SettingsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
    setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    appSettings = defaultSettings();
    proSettings = ProSettings{};
    copyRuntimeSettings();
    settingsHooks() = {};
    resultHooks() = {};
    wordingHooks() = {};
    updateAddressSetting = "https://updates.example/Dokvela.exe";
  }
  void TearDown() override {
    if (saved_) setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    settingsHooks() = {};
    resultHooks() = {};
    wordingHooks() = {};
  }
  std::string folder() const { return dir_.file("Qorvanex"); }
  std::string read(const std::string& path) const { return readFile(path).value_or("<missing>"); }
  void write(const std::string& path, std::string_view bytes) const {
    std::filesystem::create_directories(toPath(path).parent_path());
    ASSERT_TRUE(writeFile(path, bytes));
  }

  TempDir dir_;
  std::optional<std::string> saved_;
};
