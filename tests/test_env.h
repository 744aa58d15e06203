#pragma once
// Small helpers shared by the tests: the source tree's fixtures and throw-away folders.
#include <optional>
#include <string>
#include <string_view>

// Absolute path of a file in the source tree, e.g. sourcePath("tests/fixtures/a.docx").
std::string sourcePath(std::string_view relative);
// Absolute path of a file in the build folder, e.g. binaryPath("Dokvela.exe").
std::string binaryPath(std::string_view relative);
// The full path of a program built beside the tests, by its name without ".exe": binaryPath of
// it natively; on Windows with ".exe", on the drive that Wine maps the root folder to ("Z:").
std::string programPath(std::string_view name);

// A fresh folder under the temporary directory, removed with everything in it at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() joined with a file name.
  std::string file(std::string_view name) const;

 private:
  std::string path_;
};

// Points this user's configuration folder (userConfigDir: $XDG_CONFIG_HOME, %APPDATA% on
// Windows) into a fresh temporary folder while it lives, so that settings and history written
// by the code under test never reach the real ones.
class ScopedConfigFolder {
 public:
  ScopedConfigFolder();
  ~ScopedConfigFolder();
  ScopedConfigFolder(const ScopedConfigFolder&) = delete;
  ScopedConfigFolder& operator=(const ScopedConfigFolder&) = delete;
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::optional<std::string> saved_;
};
