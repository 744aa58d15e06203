// The key of a file version under Windows: the file's own time to its 100 ns, so that a PDF
// rewritten within one second at the same size is a new version.
#include "pdf/preview_key.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/base/fs.h"
#include "core/base/utf_win.h"
#include "tests/test_env.h"

namespace {

constexpr uint64_t ticksPerSecond = 10'000'000;
constexpr uint64_t unixEpochTicks = 11'644'473'600 * ticksPerSecond;

bool setWriteTime(const std::string& path, uint64_t ticks) {
  HANDLE h = CreateFileW(wideText(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const FILETIME ft{DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)};
  const bool ok = SetFileTime(h, nullptr, nullptr, &ft);
  CloseHandle(h);
  return ok;
}

}  // namespace

TEST(PreviewKeyWindows, ARewriteWithinOneSecondAtTheSameSizeIsANewVersion) {
  TempDir dir;
  const std::string path = dir.file("hisobot ‘2026’.pdf");
  ASSERT_TRUE(writeFile(path, "%PDF-1.4\n"));
  const uint64_t second = 1'767'323'045;  // 2026-01-02 03:04:05 UTC
  const uint64_t first = unixEpochTicks + second * ticksPerSecond + 1'234'567;
  ASSERT_TRUE(setWriteTime(path, first));
  const std::string before = pdfPreviewFileKey(path);
  EXPECT_EQ(before, path + "|9|" + std::to_string(second * 1'000'000'000 + 123'456'700));

  // The same size, written again half a second later.
  ASSERT_TRUE(writeFile(path, "%PDF-1.7\n"));
  ASSERT_TRUE(setWriteTime(path, first + ticksPerSecond / 2));
  const std::string after = pdfPreviewFileKey(path);
  EXPECT_NE(after, before);
  EXPECT_EQ(after, path + "|9|" + std::to_string(second * 1'000'000'000 + 623'456'700));
  // One tick is still a change.
  ASSERT_TRUE(setWriteTime(path, first + ticksPerSecond / 2 + 1));
  EXPECT_EQ(pdfPreviewFileKey(path), path + "|9|" + std::to_string(second * 1'000'000'000 + 623'456'800));
}

TEST(PreviewKeyWindows, AFolderOrAMissingFileIsItsPath) {
  TempDir dir;
  EXPECT_EQ(pdfPreviewFileKey(dir.path()), dir.path());
  EXPECT_EQ(pdfPreviewFileKey(dir.file("yoq.pdf")), dir.file("yoq.pdf"));
  EXPECT_FALSE(fileStamp(dir.path()));
}
