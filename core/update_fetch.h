#pragma once
// Downloading the published build (`fetchDirectProgram`): one GET of the update address with
// "Cache-Control: no-cache", sent by a client of its own (`updateClient`: no cookies, 180 s for
// the whole exchange, at most five redirects, each to an https address), not tied to any job.
// The body of a 200 reply is streamed into "Dokvela.exe" in a new folder "DokvelaUpdate-<random>"
// of the temporary folder and into SHA-256 at once, at most MaxBytes + 1 bytes read; then its
// size, its form (`validWindowsPE`) and its signature (the address with ".sig" appended, 64 raw
// bytes, kept beside the file as "Dokvela.exe.sig") are checked. Every failure after the folder
// exists removes it. Runs on a background task; no shared state.
//
// https only: an address or redirect over plain http is refused, unless its host is one of the
// test settings' trusted hosts (core/base/endpoints.h), which is how the Windows-side tests reach
// their loopback mock.
#include <chrono>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "core/base/http.h"
#include "core/update_verify.h"

inline constexpr std::string_view updateURLKey = "update.url";
inline constexpr std::string_view updatePublicKeyKey = "update.public_key";

inline constexpr std::string_view updateFolderPrefix = "DokvelaUpdate-";
inline constexpr std::string_view updateFileName = "Dokvela.exe";
inline constexpr std::string_view updateRedirectError = "HTTPS qayta yo‘naltirish noto‘g‘ri";
inline constexpr int updateMaxRedirects = 5;

// The settings of one check. Tests shorten the time-out and the size limit.
struct UpdateSource {
  std::string URL;        // the update address
  std::string PublicKey;  // the maker's public key, hexadecimal
  std::string TempDir;    // where the download's folder is made
  std::string CAFile;     // empty: the system's trust store
  std::chrono::milliseconds Timeout{std::chrono::seconds(180)};
  uint64_t MaxBytes{updateMaxBytes};
};

struct UpdateDownload {
  std::string Path;  // ".../DokvelaUpdate-<n>/Dokvela.exe"
  std::string Hash;  // SHA-256 of the bytes copied, lower-case hexadecimal
};

// An https address; an http one only on a trusted test host.
Status updateAddressAllowed(std::string_view url);
// The download's client: its redirect policy refuses the sixth redirect and any redirect to an
// address that updateAddressAllowed refuses, with updateRedirectError.
HttpClient updateClient(const UpdateSource& source);
Result<UpdateDownload> fetchDirectProgram(const UpdateSource& source);

// The folder of a download (the folder holding path) is removed with everything in it, only
// when its name begins with "DokvelaUpdate-"; nothing for an empty path. Errors are ignored.
void removeUpdateFolder(std::string_view downloadPath);
// Removes every "DokvelaUpdate-*" folder left in the temporary folder by earlier checks. Neither
// removal follows a link or junction out of the folder: a link is removed itself.
void removeStaleUpdateFolders(std::string_view tempDir);
