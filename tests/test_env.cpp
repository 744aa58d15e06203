/*
 * Builds absolute paths from the source and build folders compiled in as macros, and makes
 * uniquely named temporary folders that are removed recursively on destruction. It also points the
 * per-user configuration variable at such a folder for one scope. In ScopedConfigFolder the
 * TempDir member exists before the variable is set, and the destructor restores or removes the
 * variable before that member deletes the folder.
 */
#include "tests/test_env.h"

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <random>

#include "core/base/fs.h"

std::string sourcePath(std::string_view relative) {
  return pathString(toPath(DOKVELA_SOURCE_DIR) / toPath(relative));
}

std::string binaryPath(std::string_view relative) {
  return pathString(toPath(DOKVELA_BINARY_DIR) / toPath(relative));
}

std::string programPath(std::string_view name) {
#ifdef _WIN32
  return "Z:" + binaryPath(std::string(name) + ".exe");
#else
  return binaryPath(name);
#endif
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  auto base = toPath(userTempDir());
  for (;;) {
    // The counter keeps names distinct within one process even if rd repeats. create_directory
    // returns false for an existing name, so the loop tries the next one.
    auto name = "dokvela-test-" + std::to_string(rd()) + "-" + std::to_string(counter++);
    auto p = base / name;
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec)) {
      path_ = pathString(p);
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(toPath(path_), ec);
}

std::string TempDir::file(std::string_view name) const { return pathString(toPath(path_) / toPath(name)); }

namespace {
#ifdef _WIN32
constexpr const char* configVariable = "APPDATA";
// _putenv also sets the process environment that GetEnvironmentVariableW reads; "NAME=" removes it.
void setVariable(const char* name, const std::string* value) {
  (void)_putenv((std::string(name) + "=" + (value ? *value : std::string())).c_str());
}
#else
constexpr const char* configVariable = "XDG_CONFIG_HOME";
void setVariable(const char* name, const std::string* value) {
  if (value) setenv(name, value->c_str(), 1);
  else unsetenv(name);
}
#endif
}  // namespace

ScopedConfigFolder::ScopedConfigFolder() {
  if (const char* old = std::getenv(configVariable)) saved_ = old;
  setVariable(configVariable, &dir_.path());
}

ScopedConfigFolder::~ScopedConfigFolder() { setVariable(configVariable, saved_ ? &*saved_ : nullptr); }
