#include "core/base/json_decode.h"

#include <algorithm>

namespace {

template <class Json>
std::string findIn(const Json& v, const std::vector<std::string>& lowered) {
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!it.value().is_string()) continue;
      auto key = asciiLower(it.key());
      for (const auto& n : lowered) {
        if (key != n) continue;
        auto t = trimSpace(it.value().template get_ref<const std::string&>());
        if (!t.empty()) return std::string(t);
      }
    }
    for (auto it = v.begin(); it != v.end(); ++it)
      if (auto s = findIn(it.value(), lowered); !s.empty()) return s;
  } else if (v.is_array()) {
    for (const auto& e : v)
      if (auto s = findIn(e, lowered); !s.empty()) return s;
  }
  return {};
}

template <class Json>
std::string findStringOf(const Json& v, const std::vector<std::string>& names) {
  std::vector<std::string> lowered;
  lowered.reserve(names.size());
  for (const auto& n : names) lowered.push_back(asciiLower(n));
  return findIn(v, lowered);
}


// One pass over a reply: whether it nests deeper than the limit (the brackets outside strings,
// exact for any text that parses as JSON), and an estimate, from above, of the memory its parse
// takes on a 64-bit heap: the root's 16 bytes; per list or object its container and room for a
// first element (96); per comma an element's 16 bytes and the list's doubling (32); per member
// its tree node with the key's string and the value (96, the key's string then counts only for
// its characters); per text a string on the heap (48) and, past the 15 characters kept inline,
// its characters and their block (length + 32). A reply of many small values costs some 30
// times its size; one that holds a long text, little more than its size.
struct ReplyScan {
  bool tooDeep{false};
  uint64_t cost{16};
};

ReplyScan scanReply(std::string_view text, size_t depthLimit) {
  ReplyScan scan;
  size_t depth = 0;
  uint64_t lastText = 0;  // the inline part of the last text, when it turns out to be a key
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const size_t start = ++i;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      const uint64_t length = std::min(i, text.size()) - start;
      lastText = 48;
      scan.cost += 48 + (length > 15 ? length + 32 : 0);
    } else if (c == '[' || c == '{') {
      if (++depth > depthLimit) {
        scan.tooDeep = true;
        return scan;
      }
      scan.cost += 96;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    } else if (c == ',') {
      scan.cost += 32;
    } else if (c == ':') {
      scan.cost += 96 - lastText;
      lastText = 0;
    }
  }
  return scan;
}

}  // namespace

uint64_t maxReplyJSONCost(size_t size, size_t floor) { return uint64_t(replyJSONCostFactor) * size + floor; }

nlohmann::json parseReplyJSON(std::string_view text, size_t costFloor) {
  const ReplyScan scan = scanReply(text, maxReplyJSONDepth);
  if (scan.tooDeep || scan.cost > maxReplyJSONCost(text.size(), costFloor))
    return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(text, nullptr, false);
}

std::string findString(const nlohmann::json& v, const std::vector<std::string>& names) { return findStringOf(v, names); }
std::string findString(const nlohmann::ordered_json& v, const std::vector<std::string>& names) {
  return findStringOf(v, names);
}
