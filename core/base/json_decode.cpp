#include "core/base/json_decode.h"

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


// Counts the brackets outside strings; exact for any text that parses as JSON.
bool nestsDeeperThan(std::string_view text, size_t limit) {
  size_t depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

nlohmann::json parseReplyJSON(std::string_view text) {
  if (nestsDeeperThan(text, maxReplyJSONDepth)) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(text, nullptr, false);
}

std::string findString(const nlohmann::json& v, const std::vector<std::string>& names) { return findStringOf(v, names); }
std::string findString(const nlohmann::ordered_json& v, const std::vector<std::string>& names) {
  return findStringOf(v, names);
}
