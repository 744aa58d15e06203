#pragma once
// The two switches whose change runs reg.exe, and their one owner: the Explorer verbs (stored in
// professional.json, on "Ko‘rinish") and the Run entry (start with Windows, stored in
// settings.json, on "Umumiy"). Here is what a change's end does to the stored switch, each
// one's failure box (one for every way a change comes: a click or start-up), the start-up's
// check and the click; their working state, their one queue (under the lock that every running
// copy shares) and the reset's removal are core/shared/integration_queue.h's, which the
// settings reach without this module. The registry's side is given by the caller
// (core/wininteg.h, above this layer). UI thread only; the changes themselves run off it.
#include <functional>
#include <optional>
#include <string_view>

#include "core/base/error.h"
#include "core/shared/integration_queue.h"

// The Run entry's failure box: these words, then the error's message (an error box). The
// verbs' failure is shown as it is (showError).
inline constexpr std::string_view startupChangeFailed =
    "Windows bilan avtomatik ishga tushirish sozlamasini o‘zgartirib bo‘lmadi.\n\n";

// A click: nothing while the switch's changes run; else set(the opposite of the stored switch)
// runs off the UI thread; when it succeeded the switch takes that value and is saved, else the
// failure is shown and the switch stays.
void toggleRegistrySwitch(RegistrySwitch s, std::function<Status(bool enable)> set);
// Start-up: bring(stored) brings the registry to the switch as stored, which it reads from its
// file under the lock as the change starts (another copy may have changed it since this one
// read it; this copy's own value when the file cannot be read). A failure is shown; the switch
// stays as it is.
void checkRegistrySwitchAtStartup(RegistrySwitch s, std::function<Status(bool stored)> bring);
