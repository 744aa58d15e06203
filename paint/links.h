#pragma once
// Links of the help, about and video pages: their addresses are endpoint settings
// (core/base/endpoints.h) and start-up points the opener at the system's link handler
// (openExternalURL); tests point it at that function too, with blank addresses, or at a
// recorder. UI thread only.
#include <functional>
#include <string>
#include <string_view>

#include "core/base/error.h"

// Set at start-up by core/wiring_win.cpp; tests set their own.
struct LinkHooks {
  // Opens the address with the system's link handler. Unset: the link fails ("havolani ochib
  // bo‘lmaydi" in its error box).
  std::function<Status(std::string_view address)> open;
};
LinkHooks& linkHooks();

// A link whose address this build does not know (an empty setting): what its failure box
// says after the page's own first line, and what a card shows in place of the missing value.
inline constexpr std::string_view linkNotSetText = "Bu havola dasturning ushbu versiyasida ko‘rsatilmagan.";
inline constexpr std::string_view linkNotSetValue = "Ko‘rsatilmagan";

// Opens the address held by the endpoint setting key; a failure is shown in an error box as
// failure followed by the error's message, or by linkNotSetText when the address is empty.
void openLinkSetting(std::string_view key, std::string_view failure);
// The setting's value, trimmed of blanks; empty while this build does not know it.
std::string linkSetting(std::string_view key);
// The setting's value, or linkNotSetValue when it is blank: a card never shows an empty line.
std::string linkSettingValue(std::string_view key);
