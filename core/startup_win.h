#pragma once
// Start-up of the program on the UI thread, in its fixed order, and the message loop.
#include <windows.h>

inline constexpr const wchar_t* mainWindowClass = L"QorvanexNativeWindowV7";
inline constexpr const wchar_t* mainWindowTitle = L"Dokvela (Zentrova)";

// The ten "Segoe UI" fonts of the painters, made once.
void createFonts();
// The main window's class: wndProc, the application icons, the arrow cursor, no background
// brush. False when Windows refuses it.
bool registerMainWindowClass(HINSTANCE instance);
// Creates the visible main window centred on the screen at the size rule's size, stores it in
// hwndMain and gives it its icons; false when creation fails.
bool createMainWindow(HINSTANCE instance);
// The second half of start-up, once the main window exists (without the registry's runs).
void initializePro();
// The steps for the Explorer verbs (refreshExplorer) and the Run entry (refreshWindowsStartup),
// once the window has painted, each with its switch as stored: queued off the UI thread
// (core/shared/integration_switches.h), each switch working until its runs end, each failure in
// its error box then.
void applyIntegrationAtStartup();
// initializePro's step after the text page's controls: the default spelling token, services.dat
// over it (any failure leaves the defaults without a message), the OCR tool's result box, then
// the text draft.
void initializeEnhanced();
// First thing at start-up: when the command line asks for the update helper, connects what the
// helper needs (the system's message boxes, the endpoint settings), runs it and returns true;
// the process then ends. False for a normal start.
bool runUpdateHelperAtStart();
// Every step up to the shown, maximised window; false when the program must end.
bool startUp(HINSTANCE instance);
// Runs until the quit message (or an error); returns then.
void runMessageLoop();
