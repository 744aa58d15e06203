// Every stored field of settings.json and professional.json is described once, in the two
// tables below: its key, how it is read and written, and how a save merges it with the file as
// it is now. Decoding, encoding and both merges walk the same table, so a field cannot be
// written and then lost by a merge that does not know it.
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/json_decode.h"
#include "core/base/strings.h"
#include "core/shared/settings.h"

using ojson = nlohmann::ordered_json;

namespace {

// How deep a stored value may nest (a list of records: 3 levels under the file's object). Deeper
// values are dropped while parsing, so that no walk over a crafted file recurses millions deep.
constexpr size_t maxStoredDepth = 8;

// A settings file's top-level object, with the keys (lower-cased, as findJSONKey compares them)
// whose value cannot be trusted: given twice, or nested deeper than any stored value.
struct StoredObject {
  ojson j = ojson::object();
  bool isObject{false};
  std::set<std::string> unsound;
};

StoredObject parseStored(std::string_view bytes) {
  StoredJSON parsed = parseStoredJSON(bytes, maxStoredDepth);
  StoredObject o;
  if (!parsed.value.is_object()) return o;
  o.j = std::move(parsed.value);
  o.isObject = true;
  o.unsound = std::move(parsed.unsound);
  return o;
}

// What reading a value gave: nothing (the field keeps its value), part of it (a list some of
// whose elements or their members were of another type, taken without them), or all of it.
enum class Read { None, Part, Whole };

template <class R>
struct StoredField {
  std::string_view key;
  std::function<Read(const ojson& v, R& r)> decode;
  std::function<void(const R& r, ojson& v)> encode;
  // What this copy changed since base (what it last read or wrote), applied to disk's value.
  std::function<void(const R& base, const R& mine, R& disk)> merge;
  // disk's value could not be read whole: it takes this copy's.
  std::function<void(const R& mine, R& disk)> keep;
};

Read readIf(bool ok) { return ok ? Read::Whole : Read::None; }

template <class R, class T>
auto takeChanged(T R::*m) {
  return [m](const R& base, const R& mine, R& disk) {
    if (!(mine.*m == base.*m)) disk.*m = mine.*m;
  };
}
template <class R, class T>
auto keepMine(T R::*m) {
  return [m](const R& mine, R& disk) { disk.*m = mine.*m; };
}

// A bool or a text, written as it is; this copy's change wins.
template <class R, class T>
StoredField<R> plain(std::string_view key, T R::*m) {
  return {key, [m](const ojson& v, R& r) { return readIf(decodeJSON(v, r.*m)); },
          [m](const R& r, ojson& v) { v = r.*m; }, takeChanged(m), keepMine(m)};
}

// A choice written as its code; a code that is not one of the field's (or is `refused`) is not
// of its type.
template <class R, class E>
StoredField<R> choice(std::string_view key, E R::*m, std::optional<E> refused = std::nullopt) {
  return {key,
          [m, refused](const ojson& v, R& r) {
            std::string code;
            if (!decodeJSON(v, code)) return Read::None;
            const std::optional<E> c = parseChoice<E>(code);
            if (!c || c == refused) return Read::None;
            r.*m = *c;
            return Read::Whole;
          },
          [m](const R& r, ojson& v) { v = codeOf(r.*m); }, takeChanged(m), keepMine(m)};
}

// The text members of a list's records.
template <class T>
struct TextMember {
  std::string_view key;
  std::string T::*member;
};
const TextMember<Exception> ruleMembers[] = {
    {"latin", &Exception::Latin}, {"cyrillic", &Exception::Cyrillic}, {"category", &Exception::Category}};
const TextMember<HistoryItem> historyMembers[] = {
    {"path", &HistoryItem::Path}, {"action", &HistoryItem::Action}, {"at", &HistoryItem::At}};

// A list of records, as the decoding rules of core/base/json_decode.h read one (null is the empty
// list, an element that is not an object is left out, a member of another type stays empty);
// Part when anything was left out.
template <class T, size_t N>
Read readRecords(const ojson& v, std::vector<T>& out, const TextMember<T> (&members)[N]) {
  if (v.is_null()) {
    out.clear();
    return Read::Whole;
  }
  if (!v.is_array()) return Read::None;
  Read got = Read::Whole;
  std::vector<T> list;
  for (const ojson& e : v) {
    if (!e.is_object()) {
      got = Read::Part;
      continue;
    }
    T item{};
    for (const auto& [key, member] : members)
      if (const ojson* m = findJSONKey(e, key); m && !decodeJSON(*m, item.*member)) got = Read::Part;
    list.push_back(std::move(item));
  }
  out = std::move(list);
  return got;
}

template <class T, size_t N>
ojson writeRecords(const std::vector<T>& list, const TextMember<T> (&members)[N]) {
  ojson a = ojson::array();
  for (const T& item : list) {
    ojson o = ojson::object();
    for (const auto& [key, member] : members) o[std::string(key)] = item.*member;
    a.push_back(std::move(o));
  }
  return a;
}

const std::vector<StoredField<AppSettings>>& settingsFields() {
  using S = AppSettings;
  static const std::vector<StoredField<S>> fields{
      choice("default_direction", &S::DefaultDirection),
      plain("auto_save", &S::AutoSave),
      plain("open_folder_after_save", &S::OpenFolderAfterSave),
      plain("remember_last_folder", &S::RememberLastFolder),
      plain("add_telegram_suffix", &S::AddTelegramSuffix),
      plain("launch_at_windows_startup", &S::LaunchAtWindowsStartup),
      choice("default_pdf_tool", &S::DefaultPDFTool, std::optional(PDFTool::OCR)),  // never a start-up tool
      choice("image_pdf_mode", &S::ImagePDFMode),
      choice("office_pdf_mode", &S::OfficePDFMode),
      choice("compression_level", &S::CompressionLevel),
      choice("pdf_convert_target", &S::PDFConvertTarget),
      plain("last_folder", &S::LastFolder),
  };
  return fields;
}

const std::vector<StoredField<ProSettings>>& proFields() {
  using P = ProSettings;
  static const std::vector<StoredField<P>> fields{
      plain("smart", &P::Smart),
      plain("protect_links", &P::ProtectLinks),
      plain("protect_caps", &P::ProtectCaps),
      {"rules", [](const ojson& v, P& p) { return readRecords(v, p.Rules, ruleMembers); },
       [](const P& p, ojson& v) { v = writeRecords(p.Rules, ruleMembers); },
       [](const P& base, const P& mine, P& disk) { disk.Rules = mergeRules(base.Rules, mine.Rules, std::move(disk.Rules)); },
       keepMine(&P::Rules)},
      plain("theme", &P::Theme),
      // The stored switch is what the user chose, whether or not this copy holds the keys.
      {"hotkeys",
       [](const ojson& v, P& p) {
         if (!decodeJSON(v, p.Hotkeys)) return Read::None;
         p.HotkeysWanted = p.Hotkeys;
         return Read::Whole;
       },
       [](const P& p, ojson& v) { v = p.Hotkeys || p.HotkeysWanted; },
       [](const P& base, const P& mine, P& disk) {
         const bool baseKeys = base.Hotkeys || base.HotkeysWanted, mineKeys = mine.Hotkeys || mine.HotkeysWanted;
         if (mineKeys != baseKeys) disk.Hotkeys = disk.HotkeysWanted = mineKeys;
       },
       [](const P& mine, P& disk) {
         disk.Hotkeys = mine.Hotkeys;
         disk.HotkeysWanted = mine.HotkeysWanted;
       }},
      plain("explorer", &P::Explorer),
      plain("auto_update", &P::AutoUpdate),
      // The build's address, whatever the file holds.
      {"update_url", [](const ojson& v, P& p) { return readIf(decodeJSON(v, p.UpdateURL)); },
       [](const P& p, ojson& v) { v = p.UpdateURL; },
       [](const P&, const P& mine, P& disk) { disk.UpdateURL = mine.UpdateURL; }, keepMine(&P::UpdateURL)},
      // null until an entry is first recorded.
      {"history",
       [](const ojson& v, P& p) {
         if (v.is_null()) return Read::Whole;
         const Read got = v.is_array() ? readRecords(v, p.History, historyMembers) : Read::None;
         if (got != Read::None) p.HistoryRecorded = true;
         return got;
       },
       [](const P& p, ojson& v) {
         v = p.HistoryRecorded || !p.History.empty() ? writeRecords(p.History, historyMembers) : ojson(nullptr);
       },
       [](const P& base, const P& mine, P& disk) {
         takeChanged(&P::HistoryRecorded)(base, mine, disk);
         disk.History = mergeHistory(base.History, mine.History, std::move(disk.History));
       },
       [](const P& mine, P& disk) {
         disk.History = mine.History;
         disk.HistoryRecorded = mine.HistoryRecorded;
       }},
  };
  return fields;
}

// The record read from o over r; whole[i]: the table's field i was read whole from a sound key.
template <class R>
R decodeWith(const std::vector<StoredField<R>>& fields, const StoredObject& o, R r, std::vector<bool>* whole) {
  if (whole) whole->assign(fields.size(), false);
  for (size_t i = 0; i < fields.size(); ++i) {
    const ojson* v = findJSONKey(o.j, fields[i].key);
    const Read got = v ? fields[i].decode(*v, r) : Read::None;
    if (whole) (*whole)[i] = got == Read::Whole && !o.unsound.contains(asciiLower(fields[i].key));
  }
  return r;
}

template <class R>
std::string encodeWith(const std::vector<StoredField<R>>& fields, const R& r) {
  ojson j = ojson::object();
  for (const auto& f : fields) f.encode(r, j[std::string(f.key)]);
  // Invalid UTF-8 in a text (a path, say) becomes U+FFFD rather than failing the whole save.
  return j.dump(2, ' ', false, ojson::error_handler_t::replace);
}

template <class R>
R mergeWith(const std::vector<StoredField<R>>& fields, const R& base, const R& mine, R disk,
            const std::vector<bool>& whole) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (whole[i]) fields[i].merge(base, mine, disk);
    else fields[i].keep(mine, disk);
  }
  return disk;
}

ProSettings decodeProObject(const StoredObject& o, size_t* droppedRules, std::vector<bool>* whole) {
  ProSettings p = decodeWith(proFields(), o, ProSettings{}, whole);  // a fresh rule list every time
  const size_t dropped = std::erase_if(p.Rules, [](const Exception& e) { return !exceptionFits(e); });
  if (droppedRules) *droppedRules = dropped;
  return p;
}

AppSettings decodeSettingsObject(const StoredObject& o, std::vector<bool>* whole) {
  AppSettings s = decodeWith(settingsFields(), o, defaultSettings(), whole);
  validateSettings(s);
  return s;
}

}  // namespace

void validateSettings(AppSettings& s) { s.AddTelegramSuffix = true; }

AppSettings decodeSettings(std::string_view bytes) { return decodeSettingsObject(parseStored(bytes), nullptr); }

std::string encodeSettings(const AppSettings& s) { return encodeWith(settingsFields(), s); }

ProSettings decodePro(std::string_view bytes, size_t* droppedRules) {
  return decodeProObject(parseStored(bytes), droppedRules, nullptr);
}

std::string encodePro(const ProSettings& p) { return encodeWith(proFields(), p); }

bool isStoredObject(std::string_view bytes) { return parseStored(bytes).isObject; }

std::optional<AppSettings> decodeSettingsIfObject(std::string_view bytes) {
  const StoredObject o = parseStored(bytes);
  if (!o.isObject) return std::nullopt;
  return decodeSettingsObject(o, nullptr);
}

std::optional<ProSettings> decodeProIfObject(std::string_view bytes) {
  const StoredObject o = parseStored(bytes);
  if (!o.isObject) return std::nullopt;
  return decodeProObject(o, nullptr, nullptr);
}

ProSettings mergePro(const ProSettings& base, const ProSettings& mine, ProSettings disk) {
  return mergeWith(proFields(), base, mine, std::move(disk), std::vector<bool>(proFields().size(), true));
}

AppSettings mergeSettings(const AppSettings& base, const AppSettings& mine, AppSettings disk) {
  return mergeWith(settingsFields(), base, mine, std::move(disk), std::vector<bool>(settingsFields().size(), true));
}

ProSettings mergeProFile(const ProSettings& base, const ProSettings& mine, std::string_view file) {
  const StoredObject o = parseStored(file);
  if (!o.isObject) return mine;
  std::vector<bool> whole;
  ProSettings disk = decodeProObject(o, nullptr, &whole);
  return mergeWith(proFields(), base, mine, std::move(disk), whole);
}

AppSettings mergeSettingsFile(const AppSettings& base, const AppSettings& mine, std::string_view file) {
  const StoredObject o = parseStored(file);
  if (!o.isObject) return mine;
  std::vector<bool> whole;
  AppSettings disk = decodeSettingsObject(o, &whole);
  return mergeWith(settingsFields(), base, mine, std::move(disk), whole);
}
