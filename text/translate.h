#pragma once
// The conversion routine of the live text conversion and the clipboard hotkeys: the engine when
// `smart` is on, else the Tavrexa text service. It obeys its cancellation token. Any thread.
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "text/engine/smart.h"

// With smart on: the cancellation error when ctx is cancelled before or after the engine ran,
// else smartText with the two protections and the rules. With smart off: translateText of
// text/docservice.h, which sends only the text and the direction.
Result<std::string> translateForText(std::stop_token ctx, std::string_view text, Direction direction,
                                     bool smart, bool protectLinks, bool protectCaps,
                                     const std::vector<Exception>& rules);

// The engine's switches of ProSettings as a job or request starts with them: the smart switch
// and copies of the two protections and of the exception rules, so that a later edit of the
// settings does not reach a running conversion. UI thread.
struct SmartSnapshot {
  bool Smart{true};
  SmartOptions Options;
};
SmartSnapshot smartSnapshot();
