#pragma once
// Files by UTF-8 path, the same on both builds, and the OS seams that portable logic needs
// (folders, write-through replace). The seams have a Windows and a POSIX implementation.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/error.h"

std::filesystem::path toPath(std::string_view utf8);
std::string pathString(const std::filesystem::path& p);

// Reads the whole file; fails when it is larger than limit bytes.
Result<std::string> readFile(std::string_view path, size_t limit = SIZE_MAX);
// Writes the file in place (created or truncated).
Status writeFile(std::string_view path, std::string_view bytes);

// --- OS seams (fs_win.cpp / fs_posix.cpp) ---
// The user's configuration folder (%APPDATA% on Windows, $XDG_CONFIG_HOME or ~/.config
// elsewhere); empty when it cannot be determined.
std::string userConfigDir();
// The user's temporary folder, never empty.
std::string userTempDir();
// Writes bytes to `ownTempName(path)`, flushes them to disk and moves that file over path
// (replace-and-write-through). On failure the old file is untouched and the temporary file is
// removed. mode: the file's permission bits on POSIX (ignored on Windows).
Status writeFileAtomic(std::string_view path, std::string_view bytes, unsigned mode = 0600);
// "<path>.<process id>.tmp": the temporary file of writeFileAtomic, this process's own, so that
// two running copies never write the same one.
std::string ownTempName(std::string_view path);
// The same for a file the user chose: the temporary file gets a new name beside path that no
// file has yet (tempNameBeside), so that no other file of the user's is ever overwritten.
Status replaceFileAtomic(std::string_view path, std::string_view bytes, unsigned mode = 0644);
// "<path>.~<random>.tmp": a temporary name in path's folder (portable; fs.cpp).
std::string tempNameBeside(std::string_view path);
// Moves from over to, replacing it; with writeThrough the move is flushed before returning.
Status replaceFile(std::string_view from, std::string_view to, bool writeThrough);
// Removes path with everything in it, never following a link: a symbolic link or a junction
// (any reparse point on Windows), at the top or inside, is removed itself and what it points to
// is left alone. A missing path is no error; on an error the rest is still removed.
Status removeTree(std::string_view path);

struct FileStamp {
  int64_t size{0};
  int64_t modifiedUnixNanos{0};
};
// The file's size and modification time, to the system's own precision; none when it cannot be
// examined or is a folder.
std::optional<FileStamp> fileStamp(std::string_view path);
