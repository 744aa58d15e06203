#include "paint/links.h"

#include <string>

#include "core/base/endpoints.h"
#include "core/dialogs.h"

LinkHooks& linkHooks() {
  static LinkHooks hooks;
  return hooks;
}

void openLinkSetting(std::string_view key, std::string_view failure) {
  const auto& open = linkHooks().open;
  Status st = open ? open(endpoint(key)) : fail("havolani ochib bo‘lmaydi");
  if (!st) messageBox(dialogCaption, std::string(failure) + st.error().message(), mbIconError);
}
