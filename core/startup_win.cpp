/*
 * Brings the program up on the UI thread and runs its message loop. startUp loads settings and
 * endpoint overrides, wires the modules, loads the assets, registers the class, makes the fonts
 * and creates the window. It then runs initializePro before showing the window maximised, and
 * queues the registry checks last. runUpdateHelperAtStart is a separate path that needs only the
 * endpoints and the wiring. runMessageLoop offers each message to handleShortcut unless a prompt
 * is open.
 */
#include "core/startup_win.h"

#include <shellapi.h>

#include "core/shared/assets_win.h"
#include "core/base/endpoints.h"
#include "core/base/fs.h"
#include "core/base/protect.h"
#include "core/base/window.h"
#include "core/shared/dialogs.h"
#include "core/shared/integration_switches.h"
#include "core/shared/settings.h"
#include "core/shortcuts_win.h"
#include "core/shared/prompt_win.h"
#include "core/startup.h"
#include "core/update.h"
#include "core/shared/window_state.h"
#include "core/shared/window_state_win.h"
#include "core/wininteg.h"
#include "core/wininteg_win.h"
#include "core/wiring_win.h"
#include "core/wndproc_win.h"
#include "paint/general.h"
#include "paint/kit/kit_win.h"
#include "paint/kit/theme_win.h"
#include "paint/pdfpage.h"
#include "paint/settings_page.h"
#include "text/clipboard.h"
#include "text/ocr.h"
#include "text/ocr_win.h"
#include "text/services.h"
#include "text/stores.h"
#include "text/workspace.h"
#include "text/workspace_win.h"

void createFonts() {
  fontBanner = createFont(-25, 700);
  fontSection = createFont(-18, 650);
  fontCardTitle = createFont(-16, 650);
  fontLabel = createFont(-15, 600);
  fontBody = createFont(-13, 400);
  fontSmall = createFont(-12, 400);
  fontButton = createFont(-16, 650);
  fontPosterTitle = createFont(-14, 750);
  fontTileTitle = createFont(-14, 650);
  fontSidebar = createFont(-15, 650);
}

// There is no background brush, so Windows erases nothing and wndProc paints the whole window. The
// icons must already be loaded, which startUp ensures by calling loadEmbeddedAssets first.
bool registerMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = 0;
  wc.lpfnWndProc = wndProc;
  wc.hInstance = instance;
  wc.hIcon = iconAppBig;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = mainWindowClass;
  wc.hIconSm = iconAppSmall;
  return RegisterClassExW(&wc) != 0;
}

bool createMainWindow(HINSTANCE instance) {
  // This uses the primary screen's size. The rectangle becomes the restored size, because startUp
  // later shows the window maximised.
  const WindowPlacement p = mainWindowPlacement(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  HWND hwnd = CreateWindowExW(WS_EX_APPWINDOW, mainWindowClass, mainWindowTitle,
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, p.X, p.Y, p.W, p.H, nullptr,
                              nullptr, instance, nullptr);
  if (!hwnd) return false;
  // hwndMain is only set once creation has succeeded.
  hwndMain = hwnd;
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, LPARAM(iconAppBig));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, LPARAM(iconAppSmall));
  return true;
}

void initializePro() {
  // proSettings must be loaded before applyTheme and the hotkey check below read it.
  loadPro();  // the update address is put in by loadPro
  applyTheme(proSettings.Theme);
  textDirection = appSettings.DefaultDirection;
  createTextControls();
  initializeEnhanced();
  if (proSettings.Hotkeys) applyHotkeys(true);
  currentPage = Page::Home;
  showPDFToolStatus();  // the default tool's own words, not the images tool's
  // The arguments are handled after the page is reset to Home, so anything they change is not
  // undone by that reset.
  handleExplorerArgs(processArguments());
  checkUpdateAtStartup();
}

void applyIntegrationAtStartup() {
  // In both directions: a change that an exit cut short is finished or undone by what is stored.
  checkRegistrySwitchAtStartup(RegistrySwitch::Explorer, refreshExplorer);
  checkRegistrySwitchAtStartup(RegistrySwitch::Startup, refreshWindowsStartup);
}

void initializeEnhanced() {
  loadEnhanced();
  createOCROutput();
  restoreDraft();
}

// This path skips loadSettings, the window class, the fonts and the window.
bool runUpdateHelperAtStart() {
  const std::vector<std::string> args = processArguments();
  // args[0] is the program. Fewer than two arguments, or another first argument, means a normal
  // start.
  if (args.size() < 2 || args[1] != applyUpdateArg) return false;
  (void)loadEndpointOverrides(pathString(toPath(settingsPath()).parent_path() / "endpoints.json"));
  wireModules();
  return runUpdateHelper(args);
}

bool startUp(HINSTANCE instance) {
  SetProcessDPIAware();
  loadSettings();
  (void)loadEndpointOverrides(pathString(toPath(settingsPath()).parent_path() / "endpoints.json"));
  wireModules();
  // This must precede registerMainWindowClass and createMainWindow, which read iconAppBig and
  // iconAppSmall.
  loadEmbeddedAssets();
  if (!registerMainWindowClass(instance)) return false;
  createFonts();
  if (!createMainWindow(instance)) return false;
  initializePro();
  // Dropped files are accepted only once initializePro has set up the pages and controls.
  DragAcceptFiles(hwndMain, TRUE);
  ShowWindow(hwndMain, SW_SHOWMAXIMIZED);
  UpdateWindow(hwndMain);
  showProRescueNotice();  // a damaged professional.json was moved aside: say where, once
  // The registry's runs once the window has painted, off the UI thread.
  applyIntegrationAtStartup();
  return true;
}

// GetMessageW returns 0 on WM_QUIT and -1 on error, and both end the loop.
void runMessageLoop() {
  MSG m;
  for (;;) {
    const BOOL r = GetMessageW(&m, nullptr, 0, 0);
    if (r == 0 || r == -1) return;
    // While hwndPrompt is set, no shortcut is tried and keys go to normal dispatch. A consumed key
    // skips TranslateMessage, so it produces no WM_CHAR.
    if (hwndPrompt == nullptr && handleShortcut(m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}
