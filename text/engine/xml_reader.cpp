#include "text/engine/xml_reader.h"

#include <algorithm>

#include "text/engine/xml_text.h"

namespace {

constexpr auto npos = std::string_view::npos;

// Whether s from at is a start of lit that s ends before it is complete.
bool cutShort(std::string_view s, size_t at, std::string_view lit) {
  return s.size() - at < lit.size() && lit.starts_with(s.substr(at));
}

// Whether s ends inside the opening of a comment or CDATA section at lt, so that what starts
// there is not known yet.
bool openingCutShort(std::string_view s, size_t lt) {
  return cutShort(s, lt, "<!--") || cutShort(s, lt, "<![CDATA[");
}

// Moves at to the ">" that ends a tag (one inside an attribute value does not); false when s ends
// first, with at at its end and quote that of an attribute value still open.
bool tagEnds(std::string_view s, size_t& at, char& quote) {
  for (; at < s.size(); ++at) {
    const char c = s[at];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return true;
    }
  }
  return false;
}

// The length of the opening that close belongs to: a close never overlaps its opening ("<!-->" is
// no comment).
size_t openingSize(std::string_view close) {
  if (close == "-->") return 4;
  if (close == "]]>") return 9;
  return 2;
}

}  // namespace

std::string_view xmlConstructClose(std::string_view rest) {
  if (rest.starts_with("<!--")) return "-->";
  if (rest.starts_with("<![CDATA[")) return "]]>";
  if (rest.starts_with("<?")) return "?>";
  if (rest.starts_with("<!")) return ">";
  return {};
}

size_t xmlConstructEndAfterMark(std::string_view s, size_t lt) {
  if (openingCutShort(s, lt)) return npos;
  const std::string_view close = xmlConstructClose(s.substr(lt));
  if (close.empty()) return 0;
  const size_t end = s.find(close, lt + openingSize(close));
  return end == npos ? npos : end + close.size();
}

std::string_view xmlLocalName(std::string_view name) {
  const size_t colon = name.rfind(':');
  return colon == npos ? name : name.substr(colon + 1);
}

std::string_view xmlPrefix(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == npos ? std::string_view() : name.substr(0, colon);
}

bool nextXMLTag(std::string_view s, size_t& pos, XMLTag& tag) {
  const size_t lt = s.find('<', pos);
  if (lt == npos) {
    pos = s.size();
    return false;
  }
  pos = lt;
  if (const size_t end = xmlConstructEnd(s, lt); end != 0) {
    if (end == npos) return false;
    tag = XMLTag{s.substr(lt, end - lt)};
    pos = end;
    return true;
  }
  char quote = 0;
  size_t gt = lt + 1;
  if (!tagEnds(s, gt, quote)) return false;
  tag = XMLTag{s.substr(lt, gt + 1 - lt)};
  size_t i = lt + 1;
  tag.End = i < gt && s[i] == '/';
  if (tag.End) ++i;
  const size_t nameStart = i;
  while (i < gt && xmlNameChar(static_cast<unsigned char>(s[i]))) ++i;
  tag.Name = s.substr(nameStart, i - nameStart);
  tag.Local = xmlLocalName(tag.Name);
  tag.Empty = !tag.End && gt > lt + 1 && s[gt - 1] == '/';
  pos = gt + 1;
  return true;
}

bool XMLTagReader::next(std::string_view s, size_t& pos, XMLTag& tag) {
  if (lt_ != pos || lt_ >= s.size() || s[lt_] != '<') {
    lt_ = s.find('<', pos);
    if (lt_ == npos) {
      pos = s.size();
      return false;
    }
    pos = lt_;
    at_ = lt_ + 1;
    quote_ = 0;
  }
  // Whether the construct has ended, looked for as nextXMLTag reads it.
  if (openingCutShort(s, lt_)) return false;
  if (const std::string_view close = xmlConstructClose(s.substr(lt_)); !close.empty()) {
    const size_t from = std::max(lt_ + openingSize(close), at_ >= close.size() ? at_ - close.size() : 0);
    if (s.find(close, from) == npos) {
      at_ = s.size();
      return false;
    }
  } else if (!tagEnds(s, at_, quote_)) {
    return false;
  }
  lt_ = npos;
  return nextXMLTag(s, pos, tag);
}

void XMLTagReader::shift(size_t n) {
  if (lt_ == npos) return;
  if (lt_ < n) {
    lt_ = npos;
    return;
  }
  lt_ -= n;
  at_ -= n;
}
