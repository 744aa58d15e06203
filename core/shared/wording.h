#pragma once
// Error wording shared by every client and page. No state; any thread.
//   friendlyServiceError - a technical error as one Uzbek sentence for the user;
//   safeSystemError      - a text that mentions a web address or a service replaced by that
//                          sentence; any other text unchanged.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/strings.h"

// Every client's error for a service whose address, token or key is not set is of the kind
// ErrorKind::NotConfigured; its friendly sentence says that the service is not set up in this
// build. The kind decides, never a word of the text: a merge whose first service failed and
// whose fallback is not set up failed, it is not "not set up".
inline constexpr std::string_view notConfiguredSentence = "Bu xizmat dasturning ushbu versiyasida sozlanmagan.";
// A server that could not be reached (ErrorKind::Offline), and any failure the table below does
// not name.
inline constexpr std::string_view offlineSentence = "Amal bajarilmadi. Internet ulanishini tekshirib, qayta urinib ko‘ring.";

// The sentence for err's message (see the table in wording.cpp).
std::string friendlyServiceError(const Error& err);
// Empty when r holds no error.
template <class T>
std::string friendlyServiceError(const std::expected<T, Error>& r) {
  return r ? std::string() : friendlyServiceError(r.error());
}

// text, or friendlyServiceError of it when it mentions "http://", "https://", "api token",
// "pdf24", "sejda" or one of the host names (lower-cased; blank host names are skipped).
std::string safeSystemError(std::string_view text, const std::vector<std::string>& hosts);
// As above with the hosts of the spelling, grammar and Tavrexa services' addresses.
std::string safeSystemError(std::string_view text);

// The cause a user can act on: NotConfigured (no connection can mend it) before Offline (check
// the connection), else Generic.
ErrorKind failureCause(const Error& e);
// The status line of a failed job: generic, or notConfiguredSentence when the job failed because
// a service is not set up in this build.
std::string failureStatus(std::string_view generic, ErrorKind cause);
// An error box's text for a failure: the one sentence of its cause, whichever tool failed, or the
// message itself.
std::string failureBoxText(std::string_view message, ErrorKind cause);
