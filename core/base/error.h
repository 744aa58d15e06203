#pragma once
// Errors as values. Every operation that can fail returns Result<T>; nothing is thrown across
// module boundaries. An Error carries its message and, when it wraps another, that cause; its
// `message()` is the whole chain as the user reads it ("context: cause").
#include <chrono>
#include <version>
#if defined(__cpp_lib_expected)
#include <expected>
#else
#include "core/base/expected_compat.h"  // clang 14 over libstdc++ 12: the sanitizer and fuzzing builds
#endif
#include <memory>
#include <string>
#include <string_view>

enum class ErrorKind {
  Generic,
  Cancelled,   // the job or request was cancelled
  RateLimit,   // a service refused for exceeding its rate limit (HTTP 429); see RetryAfter
  Cut,         // a reply reached its read limit
  NotConfigured,  // this build lacks the service's address, token or key
  Offline,     // the server could not be reached: no name, no connection or no answer in time
  TimedOut,    // a child process was killed at its time-out, or a wait for a service ran out
  Refused,     // a service answered with an error status, refused in its reply, or sent what is no answer
  Unauthorized,  // a service refused the request's credentials (HTTP 401, 403)
  ProxyAuth,   // a proxy on the way asks for a login (HTTP 407)
  TooLarge,    // a service refused the request as too large (HTTP 413)
  TLS,         // no secure connection: the certificate or the TLS handshake failed
  Unexpected,  // an exception that no code expected (exceptionError)
};

struct Error {
  std::string Message;                 // this level's own text, already including the cause's
  ErrorKind Kind{ErrorKind::Generic};
  std::chrono::milliseconds RetryAfter{0};  // RateLimit only: how long to wait
  std::shared_ptr<const Error> Cause;  // the wrapped error, if any
  // The first HeadingSize bytes of Message are a heading over the cause (headedError): a box
  // shows the heading, then the sentence of the kind, then the cause's words as detail.
  size_t HeadingSize{0};
  // For a kind without a sentence: the first SentenceSize bytes of Message are the program's own
  // sentence, the rest (after ": ") the words of what it wraps, a library's or a service's
  // (detailedError); a box shows the sentence, then those words as detail.
  size_t SentenceSize{0};

  const std::string& message() const { return Message; }
  // The innermost error of the chain (itself when it wraps nothing).
  const Error& root() const { return Cause ? Cause->root() : *this; }
  // True when this error or any error it wraps is of the kind.
  bool is(ErrorKind k) const { return Kind == k || (Cause && Cause->is(k)); }
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message, ErrorKind kind = ErrorKind::Generic) {
  return std::unexpected(Error{std::move(message), kind, {}, nullptr});
}
inline std::unexpected<Error> fail(Error e) { return std::unexpected(std::move(e)); }

// Wraps `cause` under a format with one "%w" (the cause's message goes there), e.g.
// wrapError("report.docx faylida xatolik: %w", e). The new error keeps the cause's kind, so
// a cancellation or rate limit stays recognisable after wrapping.
Error wrapError(std::string_view format, const Error& cause);
// "<name><middle><cause's message>", keeping the cause as wrapError does. For a name that comes
// from outside (a file name, an entry name): it is never read as a format, so a "%w" in it stays.
Error wrapPrefixed(std::string_view name, std::string_view middle, const Error& cause);

// wrapPrefixed whose prefix is a heading over the cause (see Error::HeadingSize).
Error headedError(std::string_view heading, std::string_view middle, const Error& cause);

// "<sentence>: <cause's message>", keeping the cause; a box shows the sentence and the cause's
// words as technical detail (Error::SentenceSize), e.g. detailedError("Fayl DOCX emas yoki
// buzilgan", zipError).
Error detailedError(std::string_view sentence, const Error& cause);

// What precedes an error's own words under the sentence a user reads first.
inline constexpr std::string_view technicalDetailLabel = "Texnik ma’lumot: ";
// "<sentence>\n\n<technicalDetailLabel><detail>".
std::string withTechnicalDetail(std::string_view sentence, std::string_view detail);

inline Error cancelledError() { return Error{"Jarayon bekor qilindi", ErrorKind::Cancelled, {}, nullptr}; }
