/*
 * Reads and opens link addresses kept as endpoint settings, and sends each open through the
 * replaceable hook held in linkHooks.
 */
#include "paint/links.h"

#include <string>

#include "core/base/endpoints.h"
#include "core/base/strings.h"
#include "core/shared/dialogs.h"

LinkHooks& linkHooks() {
  // A function-local static is created on the first call and then shared by every caller.
  static LinkHooks hooks;
  return hooks;
}

void openLinkSetting(std::string_view key, std::string_view failure) {
  const std::string address = endpoint(key);
  // Emptiness is judged on the trimmed value, so a setting of only blanks counts as unset and
  // shows the not-set box.
  if (linkSetting(key).empty()) {
    messageBox(dialogCaption, std::string(failure) + std::string(linkNotSetText), mbIconError);
    return;
  }
  const auto& open = linkHooks().open;
  // An unset hook still yields a failed status, so the user sees an error box rather than nothing.
  Status st = open ? open(address) : fail("havolani ochib bo‘lmaydi");
  if (!st) showError(headedError(failure, "", st.error()));
}

std::string linkSetting(std::string_view key) { return std::string(trimSpace(endpoint(key))); }

std::string linkSettingValue(std::string_view key) {
  std::string v = linkSetting(key);
  return v.empty() ? std::string(linkNotSetValue) : v;
}
