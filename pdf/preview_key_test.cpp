// The key of a file version: path, size and modification time; a change on disk is a new key.
#include "pdf/preview_key.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/fs.h"
#include "tests/test_env.h"

namespace fs = std::filesystem;

TEST(PreviewKey, PathSizeAndTimeInNanoseconds) {
  TempDir dir;
  const std::string path = dir.file("hisobot ‘2026’.pdf");
  ASSERT_TRUE(writeFile(path, "%PDF-1.4\n"));
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(toPath(path), when);
  const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::file_clock::to_sys(fs::last_write_time(toPath(path))).time_since_epoch()).count();
  EXPECT_EQ(pdfPreviewFileKey(path), path + "|9|" + std::to_string(ns));
  // Seconds since the Unix epoch, not since the file clock's own epoch.
  const auto unixNow = std::chrono::system_clock::now().time_since_epoch();
  EXPECT_NEAR(double(ns) / 1e9, std::chrono::duration<double>(unixNow).count() - 86400, 60);
}

TEST(PreviewKey, AChangedFileGetsANewKey) {
  TempDir dir;
  const std::string path = dir.file("a.pdf");
  ASSERT_TRUE(writeFile(path, "%PDF-1.4\n"));
  const std::string before = pdfPreviewFileKey(path);
  fs::last_write_time(toPath(path), fs::last_write_time(toPath(path)) + std::chrono::seconds(5));
  const std::string touched = pdfPreviewFileKey(path);
  EXPECT_NE(touched, before);
  ASSERT_TRUE(writeFile(path, "%PDF-1.7\n%%EOF\n"));
  EXPECT_NE(pdfPreviewFileKey(path), touched);
}

TEST(PreviewKey, AFileThatCannotBeExaminedIsItsPath) {
  TempDir dir;
  EXPECT_EQ(pdfPreviewFileKey(dir.file("yoq.pdf")), dir.file("yoq.pdf"));
  EXPECT_EQ(pdfPreviewFileKey(""), "");
  EXPECT_EQ(pdfPreviewFileKey(dir.path()), dir.path());  // a folder
}
