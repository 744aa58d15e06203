#pragma once
// The Windows side of self-update (core/update.h).

// Points updateSeam() at the running executable, the process id, CreateProcess without
// waiting and OpenProcess/WaitForSingleObject, puts the update address setting into
// `updateAddressSetting` (before professional.json is loaded) and connects the update tab's
// state and buttons (settingsPageHooks).
void installSelfUpdate();
// First thing at start-up: when the command line asks for the update helper, connects what the
// helper needs (the system's message boxes, the endpoint settings), runs it and returns true;
// the process then ends. False for a normal start.
bool runUpdateHelperAtStart();
