#pragma once
// Links of the help, about and video pages: their addresses are endpoint settings
// (core/base/endpoints.h) and start-up points the opener at the system's link handler
// (openExternalURL); tests point it at that function too, with blank addresses, or at a
// recorder. UI thread only.
#include <functional>
#include <string_view>

#include "core/base/error.h"

struct LinkHooks {
  std::function<Status(std::string_view address)> open;
};
LinkHooks& linkHooks();

// Opens the address held by the endpoint setting key; a failure is shown in an error box as
// failure followed by the error's message.
void openLinkSetting(std::string_view key, std::string_view failure);
