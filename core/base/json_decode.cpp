#include "core/base/json_decode.h"

#include <algorithm>
#include <utility>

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

// parseStoredJSON's reader of nlohmann's parse events. An object's members are appended to its
// ordered_map as they come, without the map's search of its keys at every insert; a key given
// again is found by a scan while the object is small, and in a larger one by sorting its keys
// once, at its end. So are the root object's keys in lower case.
class StoredReader {
 public:
  using ojson = nlohmann::ordered_json;
  using number_integer_t = ojson::number_integer_t;
  using number_unsigned_t = ojson::number_unsigned_t;
  using number_float_t = ojson::number_float_t;
  using string_t = ojson::string_t;
  using binary_t = ojson::binary_t;

  StoredReader(size_t maxDepth, std::set<std::string>& unsound) : maxDepth_(maxDepth), unsound_(unsound) {}

  bool null() { return put(ojson(nullptr)); }
  bool boolean(bool v) { return put(ojson(v)); }
  bool number_integer(number_integer_t v) { return put(ojson(v)); }
  bool number_unsigned(number_unsigned_t v) { return put(ojson(v)); }
  bool number_float(number_float_t v, const string_t&) { return put(ojson(v)); }
  bool string(string_t& v) { return put(ojson(std::move(v))); }
  bool binary(binary_t& v) { return put(ojson(std::move(v))); }
  bool start_object(size_t) { return open(ojson::object()); }
  bool start_array(size_t) { return open(ojson::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(string_t& k) {
    if (skipped_ > 0) return true;
    if (open_.size() == 1) topKeys_.push_back(asciiLower(k));
    open_.back().key = std::move(k);
    return true;
  }
  template <class Exception>
  bool parse_error(size_t, const std::string&, const Exception&) {
    return false;
  }

  // The value read; the root object's keys given twice go to unsound.
  ojson take() {
    std::sort(topKeys_.begin(), topKeys_.end());
    for (size_t k = 1; k < topKeys_.size(); ++k)
      if (topKeys_[k] == topKeys_[k - 1]) unsound_.insert(topKeys_[k]);
    return std::move(root_);
  }

 private:
  static constexpr size_t scannedMembers = 8;  // a larger object's keys are sorted at its end

  struct Open {
    ojson value;
    std::string key;  // an object's key whose value comes next
  };

  bool open(ojson container) {
    if (skipped_ > 0 || open_.size() > maxDepth_) {
      if (skipped_++ == 0) unsound_.insert(topKeys_.empty() ? std::string() : topKeys_.back());
      return true;
    }
    open_.push_back({std::move(container), {}});
    return true;
  }

  bool close() {
    if (skipped_ > 0) {
      --skipped_;
      return true;
    }
    ojson done = std::move(open_.back().value);
    open_.pop_back();
    if (done.is_object() && done.size() > scannedMembers) mergeRepeatedKeys(done.get_ref<ojson::object_t&>());
    return put(std::move(done));
  }

  // A key given more than once keeps its first place and takes its last value.
  static void mergeRepeatedKeys(ojson::object_t& members) {
    std::vector<size_t> order(members.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    auto keyAt = [&](size_t k) -> const std::string& { return (members.begin() + ptrdiff_t(k))->first; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keyAt(a) < keyAt(b); });
    std::vector<bool> dropped(members.size());
    bool any = false;
    for (size_t i = 0, j; i < order.size(); i = j) {
      for (j = i + 1; j < order.size() && keyAt(order[j]) == keyAt(order[i]); ++j) dropped[order[j]] = true;
      if (j - i == 1) continue;
      (members.begin() + ptrdiff_t(order[i]))->second = std::move((members.begin() + ptrdiff_t(order[j - 1]))->second);
      any = true;
    }
    if (!any) return;
    ojson::object_t kept;
    kept.reserve(members.size());
    for (size_t k = 0; k < members.size(); ++k) {
      auto& m = *(members.begin() + ptrdiff_t(k));
      if (!dropped[k]) kept.Container::emplace_back(m.first, std::move(m.second));
    }
    members = std::move(kept);
  }

  bool put(ojson v) {
    if (skipped_ > 0) return true;
    if (open_.empty()) {
      root_ = std::move(v);
      return true;
    }
    Open& o = open_.back();
    if (o.value.is_array()) {
      o.value.get_ref<ojson::array_t&>().push_back(std::move(v));
      return true;
    }
    // The map's vector: its operator[] and emplace would search the keys.
    ojson::object_t::Container& members = o.value.get_ref<ojson::object_t&>();
    if (members.size() < scannedMembers) {
      for (auto& m : members) {
        if (m.first != o.key) continue;
        m.second = std::move(v);
        return true;
      }
    }
    members.emplace_back(std::move(o.key), std::move(v));
    return true;
  }

  size_t maxDepth_;
  std::set<std::string>& unsound_;
  std::vector<std::string> topKeys_;  // the root object's keys in lower case, in order until the end
  std::vector<Open> open_;
  size_t skipped_{0};  // how deep inside a left-out value the parse is
  ojson root_;
};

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

StoredJSON parseStoredJSON(std::string_view text, size_t maxDepth) {
  StoredJSON out;
  StoredReader reader(maxDepth, out.unsound);
  if (!nlohmann::ordered_json::sax_parse(text.begin(), text.end(), &reader)) {
    out.value = nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    out.unsound.clear();
    return out;
  }
  out.value = reader.take();
  return out;
}
