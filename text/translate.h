#pragma once
// The conversion routine of the live text conversion and the clipboard hotkeys: the engine when
// `smart` is on, else the text service. It obeys its cancellation token. Any thread.
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "text/engine/smart.h"

using TranslateFn = std::function<Result<std::string>(std::stop_token ctx, std::string_view text,
                                                      std::string_view direction, bool smart, bool protectLinks,
                                                      bool protectCaps, const std::vector<Exception>& rules)>;

// The engine's path: the cancellation error when ctx is cancelled before or after the engine
// ran, else smartText. With smart off it hands the request to the hooks' `service` (an error
// saying the service is not connected while none is set).
Result<std::string> localTranslate(std::stop_token ctx, std::string_view text, std::string_view direction,
                                   bool smart, bool protectLinks, bool protectCaps,
                                   const std::vector<Exception>& rules);

// Set at start-up; tests set their own. Both are read on the UI thread when a conversion starts.
struct TranslateHooks {
  TranslateFn service;    // the text service's client (translateText of text/docservice.h)
  TranslateFn translate;  // in place of localTranslate (tests); unset: localTranslate
};
TranslateHooks& translateHooks();
// The routine a conversion starting now runs.
TranslateFn textTranslator();

// The engine's switches of ProSettings as a job or request starts with them: the smart switch
// and copies of the two protections and of the exception rules, so that a later edit of the
// settings does not reach a running conversion. UI thread.
struct SmartSnapshot {
  bool Smart{true};
  SmartOptions Options;
};
SmartSnapshot smartSnapshot();
