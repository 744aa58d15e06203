/*
 * Builds errors over a cause: the message joins a format or prefix with the cause's message, and
 * the cause's kind, retry delay and a shared copy of it are kept, so is() and root() still reach
 * it.
 */
#include "core/base/error.h"

Error wrapError(std::string_view format, const Error& cause) {
  std::string text(format);
  auto at = text.find("%w");
  // Only the first "%w" is replaced; without one the cause is appended, e.g. "save failed" over
  // "disk full" gives "save failed: disk full".
  if (at == std::string::npos) {
    text += ": " + cause.Message;
  } else {
    text.replace(at, 2, cause.Message);
  }
  return Error{std::move(text), cause.Kind, cause.RetryAfter, std::make_shared<const Error>(cause)};
}

Error wrapPrefixed(std::string_view name, std::string_view middle, const Error& cause) {
  std::string text(name);
  text += middle;
  text += cause.Message;
  return Error{std::move(text), cause.Kind, cause.RetryAfter, std::make_shared<const Error>(cause)};
}

std::string withTechnicalDetail(std::string_view sentence, std::string_view detail) {
  std::string text(sentence);
  text += "\n\n";
  text += technicalDetailLabel;
  text += detail;
  return text;
}

Error headedError(std::string_view heading, std::string_view middle, const Error& cause) {
  Error e = wrapPrefixed(heading, middle, cause);
  e.HeadingSize = heading.size() + middle.size();
  return e;
}

Error detailedError(std::string_view sentence, const Error& cause) {
  Error e = wrapPrefixed(sentence, ": ", cause);
  e.SentenceSize = sentence.size();
  return e;
}
