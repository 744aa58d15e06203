#include "tests/test_env.h"

#include <atomic>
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

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  auto base = toPath(userTempDir());
  for (;;) {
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
  std::filesystem::remove_all(toPath(path_), ec);
}

std::string TempDir::file(std::string_view name) const { return pathString(toPath(path_) / toPath(name)); }
