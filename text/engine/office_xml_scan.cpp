/*
 * Provides the three entry points declared in the header. The text-element pattern is compiled
 * once into a function-local static. All matches are collected by repeated calls to the xmlscan
 * matcher. The paragraph-name test is applied to qualified names.
 */
#include "text/engine/office_xml_scan.h"

#include <algorithm>

const RE2& xmlTextPattern() {
  static const RE2 re(R"((?s)<(?:[A-Za-z0-9_]+:)?t(?:\s[^>]*)?>[^<]*</(?:[A-Za-z0-9_]+:)?t>)");
  return re;
}

std::vector<std::string_view> xmlMatches(XMLPattern pattern, std::string_view text) {
  std::vector<std::string_view> out;
  xmlscan::Matches found(pattern, text, xmlscan::validText(text));
  size_t pos = 0;
  while (std::optional<std::string_view> m = found.next(pos)) {
    out.push_back(*m);
    // Resuming past the end of this match keeps matches from overlapping.
    pos = static_cast<size_t>(m->data() - text.data()) + m->size();
  }
  return out;
}

bool xmlParagraphName(std::string_view name) {
  const size_t colon = name.find(':');
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
  const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
  // A colon with an empty prefix, or with a prefix holding a byte other than letters, digits or
  // '_', means no paragraph. For example, ":p" and "a-b:p" both give false.
  if (colon != std::string_view::npos && (prefix.empty() || !std::all_of(prefix.begin(), prefix.end(), xmlscan::prefixChar))) {
    return false;
  }
  return local == "p" || local == "si" || local == "is";
}
