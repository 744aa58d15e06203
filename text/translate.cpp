#include "text/translate.h"

#include "core/shared/settings.h"

TranslateHooks& translateHooks() {
  static TranslateHooks hooks;
  return hooks;
}

TranslateFn textTranslator() {
  const TranslateFn& t = translateHooks().translate;
  return t ? t : TranslateFn(localTranslate);
}

Result<std::string> localTranslate(std::stop_token ctx, std::string_view text, std::string_view direction,
                                   bool smart, bool protectLinks, bool protectCaps,
                                   const std::vector<Exception>& rules) {
  if (!smart) {
    const TranslateFn& service = translateHooks().service;
    if (!service) return fail("Tavrexa xizmati ulanmagan");
    return service(ctx, text, direction, smart, protectLinks, protectCaps, rules);
  }
  if (ctx.stop_requested()) return fail(cancelledError());
  SmartOptions o{protectLinks, protectCaps, rules};
  std::string out = smartText(text, direction, o);
  if (ctx.stop_requested()) return fail(cancelledError());
  return out;
}

SmartSnapshot smartSnapshot() {
  return {proSettings.Smart, SmartOptions{proSettings.ProtectLinks, proSettings.ProtectCaps, proSettings.Rules}};
}
