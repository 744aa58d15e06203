#pragma once
// Protection of small secrets for the current user. On Windows: the data-protection API
// (CryptProtectData / CryptUnprotectData) with no description, no extra entropy, no prompt
// and only CRYPTPROTECT_UI_FORBIDDEN, so a blob from another user or machine does not open.
// On POSIX (tests and the native build): libsodium's secretbox under a key kept in a 0600 file
// of the user's configuration folder.
#include <string>
#include <string_view>

#include "core/base/error.h"

// Protects bytes (unprotect false) or opens a protected blob (unprotect true). Empty input
// fails with "Bo‘sh sozlamalar"; a system failure returns the system's error.
Result<std::string> protectSettings(std::string_view bytes, bool unprotect);
