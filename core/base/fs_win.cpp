#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/base/fs.h"
#include "core/base/system_error_win.h"
#include "core/base/utf_win.h"


std::string userConfigDir() {
  // Like %APPDATA%: the roaming application-data folder.
  wchar_t buf[MAX_PATH * 4];
  DWORD n = GetEnvironmentVariableW(L"APPDATA", buf, static_cast<DWORD>(std::size(buf)));
  if (n > 0 && n < std::size(buf)) return narrowText(buf);
  return "";
}

std::string userTempDir() {
  wchar_t buf[MAX_PATH + 2];
  DWORD n = GetTempPathW(static_cast<DWORD>(std::size(buf)), buf);
  if (n == 0 || n >= std::size(buf)) return "C:\\Windows\\Temp";
  std::string dir = narrowText(buf);
  while (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  return dir;
}

Status replaceFile(std::string_view from, std::string_view to, bool writeThrough) {
  DWORD flags = MOVEFILE_REPLACE_EXISTING | (writeThrough ? MOVEFILE_WRITE_THROUGH : 0);
  if (!MoveFileExW(wideText(from).c_str(), wideText(to).c_str(), flags))
    return fail("faylni almashtirib bo‘lmadi: " + std::string(to) + ": " + systemErrorText(GetLastError()));
  return {};
}

namespace {

// Removes p, whose attributes are attrs, and what lies in it. A reparse point (a junction or a
// symbolic link) is removed itself: the C++ library's remove_all would follow a junction here
// and empty the folder it points to. Returns the first failure's code, 0 when none.
DWORD removeTreeW(const std::wstring& p, DWORD attrs) {
  DWORD code = 0;
  const bool folder = attrs & FILE_ATTRIBUTE_DIRECTORY;
  if (folder && !(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((p + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (DWORD c = removeTreeW(p + L"\\" + name, fd.dwFileAttributes); c && !code) code = c;
      } while (FindNextFileW(h, &fd));
      FindClose(h);
    }
  }
  if (!(folder ? RemoveDirectoryW(p.c_str()) : DeleteFileW(p.c_str())) && !code) code = GetLastError();
  return code;
}

}  // namespace

Status removeTree(std::string_view path) {
  const std::wstring w = wideText(path);
  const DWORD attrs = GetFileAttributesW(w.c_str());
  DWORD code = 0;
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
  } else {
    code = removeTreeW(w, attrs);
  }
  if (code) return fail("papkani o‘chirib bo‘lmadi: " + std::string(path) + ": " + systemErrorText(code));
  return {};
}

namespace {

// Writes bytes into tmp (created with disposition), flushes them and moves tmp over path with
// MoveFileExW (replace, write-through). Every failure removes tmp when this call made it and
// leaves path as it was. nameTaken tells that tmp existed already (only with CREATE_NEW).
Status writeAndMove(const std::string& tmp, DWORD disposition, std::string_view path, std::string_view bytes,
                    bool* nameTaken = nullptr) {
  auto wtmp = wideText(tmp);
  // The system's words for the first failure, after the program's own.
  auto failed = [&](DWORD code) {
    return fail("faylni yozib bo‘lmadi: " + tmp + (code ? ": " + systemErrorText(code) : std::string()));
  };
  HANDLE h = CreateFileW(wtmp.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (nameTaken) *nameTaken = code == ERROR_FILE_EXISTS;
    return failed(code);
  }
  size_t done = 0;
  DWORD code = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD wrote = 0;
    if (!WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr)) code = GetLastError();
    ok = code == 0 && wrote > 0;
    done += wrote;
  }
  if (ok && !FlushFileBuffers(h)) {
    ok = false;
    code = GetLastError();
  }
  if (!CloseHandle(h) && ok) {
    ok = false;
    code = GetLastError();
  }
  if (!ok) {
    DeleteFileW(wtmp.c_str());
    return failed(code);
  }
  if (auto r = replaceFile(tmp, path, true); !r) {
    DeleteFileW(wtmp.c_str());
    return r;
  }
  return {};
}

}  // namespace

std::string ownTempName(std::string_view path) {
  return std::string(path) + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
}

Status writeFileAtomic(std::string_view path, std::string_view bytes, unsigned) {
  return writeAndMove(ownTempName(path), CREATE_ALWAYS, path, bytes);
}

Status replaceFileAtomic(std::string_view path, std::string_view bytes, unsigned) {
  for (int attempt = 0;; ++attempt) {
    bool taken = false;
    auto r = writeAndMove(tempNameBeside(path), CREATE_NEW, path, bytes, &taken);
    // Only a name that is taken is tried again; CREATE_NEW never touches the file that has it.
    if (r || !taken || attempt == 20) return r;
  }
}

// The file time itself, in 100 ns units since 1601: the C library's stat (and so MinGW's
// std::filesystem::last_write_time) keeps whole seconds only, and a PDF rewritten within the
// same second at the same size would keep its old key. Opened for its attributes only, so a
// file that another program holds open is still examined, and a link is followed.
std::optional<FileStamp> fileStamp(std::string_view path) {
  HANDLE h = CreateFileW(wideText(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  const uint64_t size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  const uint64_t raw = (uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
  const int64_t ticks = int64_t(std::min<uint64_t>(raw, std::numeric_limits<int64_t>::max()));
  constexpr int64_t maxTicks = std::numeric_limits<int64_t>::max() / 100;
  constexpr int64_t unixEpochTicks = 116'444'736'000'000'000;  // 1970-01-01 in 100 ns units since 1601
  // Nanoseconds reach from 1678 to 2262 only: a time outside is held at the edge.
  const int64_t sinceUnix = std::clamp(ticks - unixEpochTicks, -maxTicks, maxTicks);
  return FileStamp{int64_t(size), sinceUnix * 100};
}
