/*
 * Runs one text conversion, through the engine when smart is on and through the text service
 * otherwise, and copies the engine's switches from proSettings for a conversion to start with.
 */
#include "text/translate.h"

#include "core/shared/settings.h"
#include "text/docservice.h"

Result<std::string> translateForText(std::stop_token ctx, std::string_view text, Direction direction,
                                     bool smart, bool protectLinks, bool protectCaps,
                                     const std::vector<Exception>& rules) {
  if (!smart) return translateText(ctx, std::string(text), direction);
  if (ctx.stop_requested()) return fail(cancelledError());
  SmartOptions o{protectLinks, protectCaps, rules};
  std::string out = smartText(text, direction, o);
  // smartText takes no token, so a stop asked for while it ran is seen only here, and its finished
  // text is dropped for the cancellation error.
  if (ctx.stop_requested()) return fail(cancelledError());
  return out;
}

SmartSnapshot smartSnapshot() {
  return {proSettings.Smart, SmartOptions{proSettings.ProtectLinks, proSettings.ProtectCaps, proSettings.Rules}};
}
