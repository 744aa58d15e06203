#pragma once
// RE2 over bytes (PDF data, a web page's source), not UTF-8 text; a bad pattern is the caller's
// to report, not RE2's log.
#include <re2/re2.h>

inline RE2::Options byteRegexOptions() {
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingLatin1);
  o.set_log_errors(false);
  return o;
}
