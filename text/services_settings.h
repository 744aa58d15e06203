#pragma once
// The setting keys (core/base/endpoints.h) of the spelling, grammar and OCR services. The values
// are the maker's to supply; the built-in table leaves them empty.
#include <string_view>

inline constexpr std::string_view keySpellOrigin = "spell.origin";         // web origin, no path
inline constexpr std::string_view keySpellUserID = "spell.user_id";        // User-Unique-Id (UUID form)
inline constexpr std::string_view keySpellToken = "spell.default_token";   // the default spelling token
inline constexpr std::string_view keyGrammarOrigin = "grammar.origin";     // web origin, no path
inline constexpr std::string_view keyOCRUploadHost = "ocr.upload_host";    // e.g. "https://host", no path
inline constexpr std::string_view keyOCROrigin = "ocr.origin";             // the OCR web site
inline constexpr std::string_view keyOCRSignUpBase = "ocr.identity_signup_base";  // + "/v1/accounts:signUp"
inline constexpr std::string_view keyOCRTokenBase = "ocr.identity_token_base";    // + "/v1/token"
inline constexpr std::string_view keyOCRAPIKey = "ocr.identity_api_key";   // query key "key"
