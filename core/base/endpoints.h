#pragma once
// Addresses, origins, tokens and keys of the outside services and the maker's pages: settings of
// the implementation. Built-in values live in one table (endpoints_table.cpp); an optional
// endpoints.json in the configuration folder (a flat JSON object of strings, keys as in the
// table) overrides them, so the whole program can be driven against local mock services.
// An empty value means "not configured": the feature that needs it fails with a clear message.
//
// The release build (compiled with DOKVELA_RELEASE_BUILD, set by the windows-release preset)
// takes the update address, its public key and the trusted hosts only from the built-in table,
// a link that a card opens only when it is an absolute https address (a "tel:" number for the
// phone), and any other override only when every address in it is https: no file the user can
// write may make the program install a build that is not the maker's, send anything over plain
// http, or make a link card start a program. Test builds keep every override.
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"

struct EndpointRow {
  const char* Key;
  const char* Default;
};

// The built-in table.
const std::vector<EndpointRow>& endpointTable();

// The value of a setting: the override when one is loaded, else the built-in value; an unknown
// key is empty.
std::string endpoint(std::string_view key);

// The address without its trailing slashes.
std::string withoutTrailingSlashes(std::string_view address);
// A site or host setting: trimmed of blanks and of trailing slashes.
std::string endpointRoot(std::string_view key);

// The settings that a release build never takes from endpoints.json.
inline constexpr std::string_view builtInOnlyEndpoints[] = {"update.url", "update.public_key", "trusted_hosts"};
// The settings that a link card opens with the system's link handler; the phone's is "tel:".
inline constexpr std::string_view linkEndpoints[] = {
    "contact.phone_link",    "contact.telegram_profile", "contact.telegram_channel",
    "contact.website",       "video.course_computer",    "video.course_word",
    "video.course_excel",    "video.youtube_channel",    "video.telegram"};
inline constexpr std::string_view phoneLinkEndpoint = "contact.phone_link";

// What a link value is, blanks around it ignored: an absolute https or http address with a host
// ("scheme://host", the scheme in any letter case), or "tel:" and a number (digits and + - . ( )).
// Anything else is None: a path (C:\..., \\host\share, %VAR%), "file:", "javascript:", a
// relative or scheme-relative address, or any value with a control character, a space, a quote
// or a backslash inside.
enum class LinkKind { None, Https, Http, Tel };
LinkKind linkKind(std::string_view value);

// True in the release build.
bool releaseEndpointRules();
// The overrides that a build keeps, in their order: all of them in a test build; in a release
// build none of builtInOnlyEndpoints, no link of linkEndpoints that is not an https address
// (the phone's: a "tel:" number), and none with an address ("scheme://") that is not https.
std::vector<std::pair<std::string, std::string>> keptEndpointOverrides(
    const std::vector<std::pair<std::string, std::string>>& values, bool release);

// Loads overrides from a JSON file; a missing file is no error (and clears earlier overrides).
// Keys not in the table are kept too ("trusted_hosts" is read by the host checks).
Status loadEndpointOverrides(std::string_view path);
// Replaces the overrides (tests); the build's rules above apply.
void setEndpointOverrides(const std::vector<std::pair<std::string, std::string>>& values);

// Hosts that the safety checks accept besides a service's own hosts (tests put the loopback
// mock's host here through "trusted_hosts", a comma-separated list). Empty in production.
std::vector<std::string> extraTrustedHosts();
