#include "core/startup_win.h"

#include "core/connect_win.h"
#include "pdf/jobs_win.h"

#include <shellapi.h>

#include "core/assets_win.h"
#include "core/dialogs_win.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/base/uitask_win.h"
#include "core/window_state.h"
#include "core/window_state_win.h"
#include "core/base/work.h"
#include "core/wndproc_win.h"
#include "editor/apply.h"
#include "paint/kit_win.h"
#include "paint/theme_win.h"
#include "text/filejob_win.h"
#include "text/clipboard.h"
#include "text/clipboard_win.h"
#include "text/check.h"
#include "text/workspace.h"
#include "text/workspace_win.h"

void connectModules() {
  useSystemDialogs();
  installFileJob();
  connectCoreModules();
  installPDFJobs();
  installEditorApply();
  useSystemClipboard();
  setWorkHooks({.pdfTool = [] { return pdfTool; }, .stopText = stopText, .stopCheck = stopCheck, .repaint = [] { invalidate(); }});
}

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
  const WindowPlacement p = mainWindowPlacement(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  HWND hwnd = CreateWindowExW(WS_EX_APPWINDOW, mainWindowClass, mainWindowTitle,
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, p.X, p.Y, p.W, p.H, nullptr,
                              nullptr, instance, nullptr);
  if (!hwnd) return false;
  hwndMain = hwnd;
  setUITaskWindow(hwnd);
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, LPARAM(iconAppBig));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, LPARAM(iconAppSmall));
  return true;
}

void initializePro() {
  loadPro();  // the update address is put in by loadPro
  applyTheme(proSettings.Theme);
  textDirection = appSettings.DefaultDirection;
  createTextControls();
  loadServiceSettings();
  restoreDraft();  // the draft step of the service settings' start-up
  if (proSettings.Hotkeys) applyHotkeys(true);
  applyIntegrationAtStartup();
  // Later steps (the text workspace, services, hotkeys, Explorer verbs, the Run entry, the
  // command-line action and the update check) join here as their features are built.
  currentPage = "home";
  runCommandLineAction();
}

bool startUp(HINSTANCE instance) {
  SetProcessDPIAware();
  loadSettings();
  connectModules();
  loadEmbeddedAssets();
  if (!registerMainWindowClass(instance)) return false;
  createFonts();
  if (!createMainWindow(instance)) return false;
  initializePro();
  DragAcceptFiles(hwndMain, TRUE);
  ShowWindow(hwndMain, SW_SHOWMAXIMIZED);
  UpdateWindow(hwndMain);
  showProRescueNotice();  // a damaged professional.json was moved aside: say where, once
  return true;
}

void runMessageLoop() {
  MSG m;
  for (;;) {
    const BOOL r = GetMessageW(&m, nullptr, 0, 0);
    if (r == 0 || r == -1) return;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}
