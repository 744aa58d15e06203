#pragma once
// Decoding JSON over defaults, one set of rules for every record the program reads (its own
// settings files and the replies of web services; a reply that must decode as its record uses
// decodeReplyField below, which refuses a value of the wrong type):
//   - a key is found without regard to ASCII letter case; an exact match wins over others;
//   - a key that is missing, or whose value has the wrong type, leaves the field as it was
//     (its default), and the other keys still apply;
//   - keys that the record lacks are never looked at;
//   - null leaves a text, bool or number field as it was, but makes a list empty (a list
//     written as null is an empty list, as the settings files write one);
//   - a list replaces the old list whole; its elements are decoded over a fresh default
//     element, and an element of the wrong type (not an object, for a list of records) is
//     left out.
// Each decode function returns whether it changed the field.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/strings.h"

// How deep a service's reply may nest. Every walker over a reply recurses once per level, so a
// deeper one is refused before any of them runs.
inline constexpr size_t maxReplyJSONDepth = 256;

// Keys are compared lower-cased. In an object, first an entry under one of the names whose
// value is a non-blank text (trimmed); failing that, each entry's value searched the same way.
// Arrays are searched in order. Empty when nothing is found. Which of several qualifying entries
// of one object is returned is not defined.
std::string findString(const nlohmann::json& v, const std::vector<std::string>& names);
std::string findString(const nlohmann::ordered_json& v, const std::vector<std::string>& names);

// What parsing a reply may cost in memory: a small multiple of its size, and for any reply at
// least the floor, which any reply of up to 400 KiB fits however small its values. Only a text
// of more small values (some 30 bytes a byte once parsed) costs more: no service sends one.
inline constexpr size_t replyJSONCostFactor = 4;
inline constexpr size_t replyJSONCostFloor = 16u << 20;
uint64_t maxReplyJSONCost(size_t size, size_t floor = replyJSONCostFloor);

// Parses a service's reply. A text that is not JSON, that nests arrays and objects deeper
// than maxReplyJSONDepth, or whose parse would cost more memory than maxReplyJSONCost of its
// size (counted before the parse, from its tokens), gives a discarded value (is_discarded()),
// as a malformed one does. costFloor: the floor (tests lower it).
nlohmann::json parseReplyJSON(std::string_view text, size_t costFloor = replyJSONCostFloor);

// A stored file (the program's own settings, which other programs may also write) parsed as
// nlohmann's parser parses it, into an ordered_json (keys in the text's order), in one pass whose
// time grows with the text's size (and a sort of each large object's keys), however many
// objects, keys or elements it holds:
//   - a key given twice in one object keeps its first place and takes its last value;
//   - an array or object nested deeper than maxDepth below the root is left out, with all it
//     holds (so that no walk over the value recurses deeper than that);
//   - `unsound` names the root object's keys, lower-cased (as findJSONKey matches them), whose
//     value cannot be trusted: given twice, also in another letter case, or holding a value
//     nested too deep.
// A text that is not JSON gives a discarded value (is_discarded()) and no keys.
struct StoredJSON {
  nlohmann::ordered_json value;
  std::set<std::string> unsound;
};
StoredJSON parseStoredJSON(std::string_view text, size_t maxDepth);

// The value under key in obj, or nullptr when obj is not an object or has no such key.
template <class Json>
const Json* findJSONKey(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  const Json* folded = nullptr;
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const std::string& k = it.key();
    if (k == key) return &it.value();
    if (!folded && asciiEqualFold(k, key)) folded = &it.value();
  }
  return folded;
}

template <class Json>
bool decodeJSON(const Json& v, bool& out) {
  if (!v.is_boolean()) return false;
  out = v.template get<bool>();
  return true;
}

template <class Json>
bool decodeJSON(const Json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.template get_ref<const std::string&>();
  return true;
}

// Whole numbers only; a fraction or a value out of range is the wrong type.
template <class Json>
bool decodeJSON(const Json& v, int64_t& out) {
  if (v.is_number_integer()) {
    out = v.template get<int64_t>();
    return true;
  }
  if (v.is_number_unsigned() && v.template get<uint64_t>() <= uint64_t(INT64_MAX)) {
    out = static_cast<int64_t>(v.template get<uint64_t>());
    return true;
  }
  return false;
}

template <class Json>
bool decodeJSON(const Json& v, double& out) {
  if (!v.is_number()) return false;
  out = v.template get<double>();
  return true;
}

// A list, item by item over a default T: null is the empty list, an item that `take` refuses is
// left out.
template <class Json, class T, class Take>
bool decodeJSONList(const Json& v, std::vector<T>& out, Take take) {
  if (v.is_null()) {
    out.clear();
    return true;
  }
  if (!v.is_array()) return false;
  std::vector<T> list;
  list.reserve(v.size());
  for (const auto& e : v) {
    T item{};
    if (take(e, item)) list.push_back(std::move(item));
  }
  out = std::move(list);
  return true;
}

// A list of plain values (text, bool, number).
template <class Json, class T>
  requires(!requires(const Json& j, T& t) { decodeRecordJSON(j, t); })
bool decodeJSON(const Json& v, std::vector<T>& out) {
  return decodeJSONList(v, out, [](const Json& e, T& item) { return decodeJSON(e, item); });
}

// A list of records: T needs a `decodeRecordJSON(const Json&, T&)` found by lookup, which
// decodes one object over a default T.
template <class Json, class T>
  requires requires(const Json& j, T& t) { decodeRecordJSON(j, t); }
bool decodeJSON(const Json& v, std::vector<T>& out) {
  return decodeJSONList(v, out, [](const Json& e, T& item) {
    if (!e.is_object()) return false;
    decodeRecordJSON(e, item);
    return true;
  });
}

// Decodes obj[key] into field by the rules above.
template <class Json, class T>
bool decodeField(const Json& obj, std::string_view key, T& field) {
  const Json* v = findJSONKey(obj, key);
  return v && decodeJSON(*v, field);
}

// For a reply that must decode as its record, where a value of the wrong type makes the whole
// reply undecodable: false when the key holds such a value. A missing key or null leaves the
// field as it was and is no failure. (The settings files keep the lenient decodeField.)
template <class Json, class T>
bool decodeReplyField(const Json& obj, std::string_view key, T& field) {
  const Json* v = findJSONKey(obj, key);
  return !v || v->is_null() || decodeJSON(*v, field);
}
