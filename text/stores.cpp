/*
 * Keeps two small files next to settings.json. The first holds the service credentials, encoded as
 * JSON and passed through a protection function before an atomic write. The second holds the text
 * workspace draft, written under the settings folder lock, where a newer file from another copy is
 * not overwritten. Reading turns every failure, whether a missing, empty, unprotectable or
 * undecodable file, into the defaults or into none. rfc3339Local formats the draft's save time
 * with its local UTC offset.
 */
#include "text/stores.h"

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/base/fs.h"
#include "core/base/json_decode.h"
#include "core/base/protect.h"
#include "core/shared/settings.h"

EnhancedSettings enhancedSettings;

namespace {

// Sets field from the object's key (found as every stored record is decoded).
void take(const nlohmann::json& obj, std::string_view key, std::string& field) {
  // A key that findJSONKey does not find leaves field unchanged, which is what lets decoding
  // overlay defaults.
  if (const auto* v = findJSONKey(obj, key)) decodeJSON(*v, field);
}

std::optional<nlohmann::json> parseStoreObject(std::string_view text) {
  // With exceptions off, bad JSON gives a discarded value; arrays and scalars are refused as well.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

}  // namespace

std::string enhancedPath(std::string_view name) {
  return pathString(toPath(settingsPath()).parent_path() / toPath(name));
}

namespace {
Status makeFolderOf(std::string_view path) {
  auto folder = toPath(path).parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    // create_directories returns true only when it made a folder; only the innermost folder is
    // then set to owner-only permissions.
    bool made = std::filesystem::create_directories(folder, ec);
    if (ec) return fail("papkani yaratib bo‘lmadi: " + pathString(folder) + ": " + ec.message());
    if (made) std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  }
  return {};
}
}  // namespace

Status atomicLocal(std::string_view path, std::string_view bytes) {
  if (Status made = makeFolderOf(path); !made) return made;
  return writeFileAtomic(path, bytes);
}

std::string encodeEnhanced(const EnhancedSettings& s) {
  nlohmann::ordered_json j;
  j["spell_token"] = s.SpellToken;
  j["ocr_refresh"] = s.OCRRefresh;
  return j.dump();
}

bool decodeEnhancedOver(std::string_view json, EnhancedSettings& s) {
  auto j = parseStoreObject(json);
  if (!j) return false;
  take(*j, "spell_token", s.SpellToken);
  take(*j, "ocr_refresh", s.OCRRefresh);
  return true;
}

Status writeEnhanced(std::string_view path, const EnhancedSettings& s, const ProtectFn& protect) {
  // A null protect falls back to protectSettings; false asks it to protect, and true (in
  // readEnhanced) asks it to unprotect.
  auto blob = (protect ? protect : protectSettings)(encodeEnhanced(s), false);
  if (!blob) return fail(blob.error());
  return atomicLocal(path, *blob);
}

EnhancedSettings readEnhanced(std::string_view path, EnhancedSettings defaults, const ProtectFn& protect) {
  // The read is limited to 1 << 20 bytes; a missing or empty file gives defaults without calling
  // protect.
  auto blob = readFile(path, 1 << 20);
  if (!blob || blob->empty()) return defaults;
  auto json = (protect ? protect : protectSettings)(*blob, true);
  if (!json) return defaults;
  EnhancedSettings s = defaults;
  // A failed decode returns the defaults as passed, never a half-filled value.
  if (!decodeEnhancedOver(*json, s)) return defaults;
  return s;
}

std::string encodeDraft(const TextDraft& d) {
  nlohmann::ordered_json j;
  j["Text"] = d.Text;
  j["Mode"] = d.Mode;
  // Direction is written only when set, so a draft read without one is saved without one.
  if (d.Direction) j["Direction"] = codeOf(*d.Direction);
  j["At"] = d.At;
  // Invalid UTF-8 from an edit control must not make the save fail.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int64_t unixNanosNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Result<bool> writeDraft(std::string_view path, const TextDraft& d, std::optional<int64_t> changedAt) {
  if (Status made = makeFolderOf(path); !made) return fail(made.error());
  auto held = lockSettingsFile(path);
  if (!held) return fail(held.error());
  if (changedAt) {
    const std::optional<FileStamp> file = fileStamp(path);  // the system's own file time, not whole seconds
    // For example, with changedAt 100, a file time of 150 and now at 200, another copy saved
    // later, so the result is false and nothing is written. A file time of 250 lies in the future,
    // so the file is overwritten.
    if (file && file->modifiedUnixNanos > *changedAt && file->modifiedUnixNanos <= unixNanosNow()) return false;
  }
  if (Status st = writeFileAtomic(path, encodeDraft(d)); !st) return fail(st.error());  // its folder is made
  return true;
}

std::optional<TextDraft> readDraft(std::string_view path) {
  // A draft may be up to 64 << 20 bytes, far more than services.dat.
  auto text = readFile(path, 64 << 20);
  if (!text) return std::nullopt;
  auto j = parseStoreObject(*text);
  if (!j) return std::nullopt;
  TextDraft d;
  take(*j, "Text", d.Text);
  take(*j, "Mode", d.Mode);
  std::string direction;
  take(*j, "Direction", direction);
  d.Direction = parseChoice<Direction>(direction);
  take(*j, "At", d.At);
  // Text is checked only after all fields are decoded: an empty or absent Text makes the whole
  // draft count as missing.
  if (d.Text.empty()) return std::nullopt;
  return d;
}

void applyDraftChoices(const TextDraft& d, std::string& textMode, Direction& textDirection) {
  if (d.Direction) textDirection = *d.Direction;
  // Any other mode, "translate" included, leaves textMode as it was.
  if (d.Mode == "spell" || d.Mode == "grammar") textMode = d.Mode;
}

std::string rfc3339Local(std::time_t t) {
  std::tm local{}, utc{};
#ifdef _WIN32
  localtime_s(&local, &t);
  gmtime_s(&utc, &t);
#else
  localtime_r(&t, &local);
  gmtime_r(&t, &utc);
#endif
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
  // The offset is local minus UTC, taken from the two broken-down times read as UTC.
  auto civil = [](const std::tm& tm) {
    // Counts days from a fixed origin, with March as the first month and 400-year eras of 146097
    // days, then adds the time of day, so both times count from the same origin even across a date
    // change.
    int y = tm.tm_year + 1900, m = tm.tm_mon + 1, d = tm.tm_mday;
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return days * 86400 + tm.tm_hour * 3600L + tm.tm_min * 60L + tm.tm_sec;
  };
  // For example, Tashkent local 19:03:09 against UTC 14:03:09 on the same day gives 18000 s,
  // written +05:00; -12600 s takes the sign '-' and then its magnitude, giving -03:30.
  long offset = civil(local) - civil(utc);
  std::string out = buf;
  if (offset == 0) return out + "Z";
  char sign = offset < 0 ? '-' : '+';
  offset = offset < 0 ? -offset : offset;
  // Writes v as two zero-padded digits, keeping only its last two.
  auto two = [](long v) { return std::string(1, static_cast<char>('0' + v / 10 % 10)) + static_cast<char>('0' + v % 10); };
  return out + sign + two(offset / 3600) + ":" + two(offset / 60 % 60);
}
