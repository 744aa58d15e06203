/*
 * Turns errors into text a user sees and hides service addresses in it. failureCause picks an
 * error kind from the Cause chain, kindSentence maps it to a fixed sentence, and errorBoxText and
 * friendlyServiceError join that sentence with the error's own words. Every such text goes through
 * safeSystemError, which replaces URLs, IPv4 addresses and names of known hosts with an ellipsis
 * and drops temporary-file suffixes. The host list comes from serviceHosts, rebuilt from the
 * endpoint table on each call of the one-argument overload.
 */
#include "core/shared/wording.h"

#include <algorithm>

#include "core/base/endpoints.h"
#include "core/base/url.h"
#include "core/base/work.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isHostChar(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
}
bool endsAddress(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"' || c == '\'' || c == '<' || c == '>';
}

bool startsWithFold(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && asciiEqualFold(s.substr(0, prefix.size()), prefix);
}

// Four numbers of one to three digits, separated by dots.
bool isIPv4(std::string_view s) {
  int parts = 0;
  size_t i = 0;
  while (i < s.size()) {
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (digits == 0 || digits > 3) return false;
    ++parts;
    if (i == s.size()) break;
    if (s[i++] != '.' || i == s.size()) return false;
  }
  return parts == 4;
}

// name (lower-cased, without a trailing dot) is host or one of its subdomains.
bool namesHost(std::string_view name, const std::vector<std::string>& hosts) {
  for (const auto& h : hosts) {
    if (h.empty()) continue;
    if (name == h) return true;
    if (name.size() > h.size() && name.ends_with(h) && name[name.size() - h.size() - 1] == '.') return true;
  }
  return false;
}

// The length of a temporary suffix at s: ".~" and eight hex digits, or "." and digits, then ".tmp".
size_t tempSuffix(std::string_view s) {
  size_t i = 0;
  if (s.size() < 6 || s[0] != '.') return 0;
  if (s[1] == '~') {
    i = 2;
    while (i < s.size() && i < 10 && isHex(s[i])) ++i;
    if (i != 10) return 0;
  } else {
    i = 1;
    while (i < s.size() && isDigit(s[i])) ++i;
    if (i == 1) return 0;
  }
  return s.substr(i).starts_with(".tmp") ? i + 4 : 0;
}

}  // namespace

// Generic returns an empty view, which callers take as "no fixed sentence".
std::string_view kindSentence(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::NotConfigured: return notConfiguredSentence;
    case ErrorKind::Offline: return offlineSentence;
    case ErrorKind::RateLimit: return rateLimitSentence;
    case ErrorKind::Unauthorized: return unauthorizedSentence;
    case ErrorKind::ProxyAuth: return proxyAuthSentence;
    case ErrorKind::TooLarge: return tooLargeSentence;
    case ErrorKind::Cut: return cutSentence;
    case ErrorKind::TLS: return tlsSentence;
    case ErrorKind::Refused: return refusedSentence;
    case ErrorKind::TimedOut: return timedOutSentence;
    case ErrorKind::Cancelled: return cancelledSentence;
    case ErrorKind::Unexpected: return unexpectedErrorSentence;
    case ErrorKind::Generic: break;
  }
  return {};
}

// Without a fixed sentence the scrubbed message itself is shown.
std::string friendlyServiceError(const Error& err) {
  std::string_view s = kindSentence(failureCause(err));
  return s.empty() ? safeSystemError(err.message()) : std::string(s);
}

// The first HeadingSize bytes are kept as a heading. For a known kind the scrubbed rest follows as
// detail of the sentence. Otherwise SentenceSize splits the program's own sentence from library
// words, e.g. "Upload failed: timeout" with SentenceSize 13 gives "Upload failed." with "timeout"
// as detail.
std::string errorBoxText(const Error& e) {
  std::string_view sentence = kindSentence(failureCause(e));
  const size_t head = std::min(e.HeadingSize, e.message().size());
  std::string out = e.message().substr(0, head);
  if (sentence.empty()) {
    // After a heading, the text that follows must be exactly the cause's message, or the sizes
    // cannot be trusted.
    const Error& body = head > 0 && e.Cause ? *e.Cause : e;
    // Any mismatch falls back to scrubbing the whole message unchanged.
    if (body.SentenceSize == 0 || body.SentenceSize > body.message().size() ||
        std::string_view(e.message()).substr(head) != body.message())
      return safeSystemError(e.message());
    // The program's sentence first; a library's or a service's words only as detail.
    std::string own = body.message().substr(0, body.SentenceSize);
    if (!own.ends_with('.')) own += '.';
    std::string_view words = std::string_view(body.message()).substr(body.SentenceSize);
    if (words.starts_with(":")) words.remove_prefix(1);
    words = trimSpace(words);
    return safeSystemError(out + (words.empty() ? own : withTechnicalDetail(own, words)));
  }
  std::string detail = safeSystemError(std::string_view(e.message()).substr(head));
  // Words that already begin with the sentence (an exception's, a not-set-up service's) stand alone.
  if (std::string_view(detail).starts_with(sentence)) return out + detail;
  // An empty or blank detail leaves the sentence alone.
  return out + (asciiTrim(detail).empty() ? std::string(sentence) : withTechnicalDetail(sentence, detail));
}

std::string safeSystemError(std::string_view text, const std::vector<std::string>& hosts) {
  std::vector<std::string> lower;
  for (const auto& h : hosts) lower.push_back(asciiLower(trimSpace(h)));
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    if (startsWithFold(rest, "http://") || startsWithFold(rest, "https://")) {
      size_t end = 0;
      while (end < rest.size() && !endsAddress(rest[end])) ++end;
      // A sentence's punctuation after the address stays.
      while (end > 0 && (rest[end - 1] == '.' || rest[end - 1] == ',' || rest[end - 1] == ')' || rest[end - 1] == ';'))
        --end;
      out += "…";
      i += end;
      continue;
    }
    if (size_t t = tempSuffix(rest)) {
      i += t;
      continue;
    }
    if (!isHostChar(text[i]) || (i > 0 && isHostChar(text[i - 1]))) {
      out += text[i++];
      continue;
    }
    // A word of host-name characters: hidden when it names an address.
    size_t end = i;
    while (end < text.size() && isHostChar(text[end])) ++end;
    std::string_view word = text.substr(i, end - i);
    while (!word.empty() && word.back() == '.') word.remove_suffix(1);
    if (!word.empty() && (isIPv4(word) || namesHost(asciiLower(word), lower))) {
      out += "…";
      i += word.size();
      // With its port.
      if (i + 1 < text.size() && text[i] == ':' && isDigit(text[i + 1]))
        for (++i; i < text.size() && isDigit(text[i]);) ++i;
      continue;
    }
    // Not an address: copied up to its next temporary part or its end.
    size_t stop = i;
    while (stop < end && !tempSuffix(text.substr(stop))) ++stop;
    // At least one character is consumed on each pass, so the scan always advances.
    out += text.substr(i, std::max<size_t>(stop - i, 1));
    i += std::max<size_t>(stop - i, 1);
  }
  return out;
}

std::vector<std::string> serviceHosts() {
  std::vector<std::string> hosts = extraTrustedHosts();
  for (const auto& row : endpointTable()) {
    const std::string value = endpoint(row.Key);
    size_t at = 0;
    // The <= bound still visits the last part after a trailing comma; empty parts match neither
    // branch.
    while (at <= value.size()) {
      size_t comma = value.find(',', at);
      if (comma == std::string::npos) comma = value.size();
      std::string_view part = trimSpace(std::string_view(value).substr(at, comma - at));
      at = comma + 1;
      if (part.find("://") != std::string_view::npos) {
        hosts.push_back(urlParts(part).Host);
      } else if (part.find('.') != std::string_view::npos &&
                 std::all_of(part.begin(), part.end(), [](char c) { return isHostChar(c); })) {
        hosts.emplace_back(part);
      }
    }
  }
  return hosts;
}

std::string safeSystemError(std::string_view text) { return safeSystemError(text, serviceHosts()); }

// NotConfigured reported by e.is wins; otherwise the first non-Generic kind from the outer error
// down its Cause chain.
ErrorKind failureCause(const Error& e) {
  if (e.is(ErrorKind::NotConfigured)) return ErrorKind::NotConfigured;
  for (const Error* at = &e; at; at = at->Cause.get())
    if (at->Kind != ErrorKind::Generic) return at->Kind;
  return ErrorKind::Generic;
}

// Only NotConfigured replaces the caller's generic text.
std::string failureStatus(std::string_view generic, ErrorKind cause) {
  return std::string(cause == ErrorKind::NotConfigured ? notConfiguredSentence : generic);
}
