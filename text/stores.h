#pragma once
// The two small stores of the text tools, beside settings.json:
//  - services.dat: the credentials of the text services (`EnhancedSettings`) as compact JSON,
//    protected for the current user (protectSettings); the file is the protected blob alone;
//  - text-draft.json: the text workspace's last draft (`TextDraft`), compact JSON.
// Both are written atomically (atomicLocal). Reading never reports anything: a missing,
// empty, foreign or undecodable file leaves the defaults.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/choices.h"
#include "core/base/error.h"

struct EnhancedSettings {
  std::string SpellToken;  // "spell_token": bearer token of the spelling service
  std::string OCRRefresh;  // "ocr_refresh": refresh token of the OCR session
};
extern EnhancedSettings enhancedSettings;  // UI thread only

struct TextDraft {
  std::string Text;       // the whole input text
  std::string Mode;       // "translate", "spell" or "grammar"
  std::optional<::Direction> Direction;  // none when the file holds neither code
  std::string At;         // local time of the save, RFC 3339 with seconds and offset
};

inline constexpr std::string_view servicesFileName = "services.dat";
inline constexpr std::string_view draftFileName = "text-draft.json";

// The folder of settings.json joined with name.
std::string enhancedPath(std::string_view name);

// Creates the folder (0700), writes ownTempName(path) (0600), flushes it to disk and moves it
// over path with replace and write-through. On failure the old file stays as it was.
Status atomicLocal(std::string_view path, std::string_view bytes);

// The protection seam (protectSettings by default; tests may pass their own).
using ProtectFn = std::function<Result<std::string>(std::string_view bytes, bool unprotect)>;

std::string encodeEnhanced(const EnhancedSettings& s);
// Keys present in the JSON object replace the fields (also with an empty value); absent keys
// leave them; keys match without regard to case. False when the JSON does not decode.
bool decodeEnhancedOver(std::string_view json, EnhancedSettings& s);
// Encodes, protects and writes services.dat at path.
Status writeEnhanced(std::string_view path, const EnhancedSettings& s, const ProtectFn& protect);
// defaults, overlaid with what services.dat at path holds when it reads, opens and decodes.
EnhancedSettings readEnhanced(std::string_view path, EnhancedSettings defaults, const ProtectFn& protect);

std::string encodeDraft(const TextDraft& d);
// Now, in nanoseconds since the Unix epoch, as file times are compared (fileStamp).
int64_t unixNanosNow();
// Writes the draft at path under the settings folder's lock (lockSettingsFile), shared with the
// other running copies. With changedAt, the time this copy last changed its draft, a file that
// another copy wrote after it (and not in the future) is newer and stays: false, nothing written.
Result<bool> writeDraft(std::string_view path, const TextDraft& d, std::optional<int64_t> changedAt = std::nullopt);
// The draft at path; none when it cannot be read, does not decode or its Text is empty.
std::optional<TextDraft> readDraft(std::string_view path);
// Takes the draft's direction and mode over the workspace's only when they are valid: the
// direction when the file held one of its codes, the mode when "spell" or "grammar".
void applyDraftChoices(const TextDraft& d, std::string& textMode, Direction& textDirection);

// "2026-12-05T14:03:09+05:00" (or "...Z" at offset zero) for t in local time.
std::string rfc3339Local(std::time_t t);
