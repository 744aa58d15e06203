/*
 * The main window's three-stage procedure and its helpers. wndProc passes each message to
 * proWndProc, which passes it first to enhancedWndProc. A stage that returns handled ends the
 * message; otherwise the next stage, and finally DefWindowProcW, sees it. Left clicks are routed
 * over one captured layout snapshot, and dropped files go through dropRoute. Close, timers, hover,
 * wheel and keys are handled by reading and changing the shared window state (currentPage,
 * pdfTool, the busy flags and the hover fields) directly.
 */
#include "core/wndproc_win.h"

#include <shellapi.h>

#include "core/clicks.h"
#include "core/shared/dialogs.h"
#include "core/hover.h"
#include "core/shared/job.h"
#include "core/shared/messages.h"
#include "core/shared/settings.h"
#include "paint/settings_page.h"
#include "core/base/uitask.h"
#include "core/base/utf.h"
#include "core/shared/window_state.h"
#include "core/shared/window_state_win.h"
#include "core/base/work.h"
#include "core/wndproc.h"
#include "core/shared/assets_win.h"
#include "editor/model.h"
#include "paint/frame_win.h"
#include "paint/kit/kit_win.h"
#include "paint/general.h"
#include "paint/about.h"
#include "paint/help.h"
#include "paint/home.h"
#include "paint/textpage_win.h"
#include "paint/pdfpage.h"
#include "paint/video.h"
#include "pdf/inputs.h"
#include "pdf/job_items.h"
#include "pdf/merge_model.h"
#include "paint/kit/theme_win.h"
#include "text/filejob.h"
#include "text/ocr.h"
#include "text/ocr_win.h"
#include "text/clipboard_win.h"
#include "text/workspace.h"
#include "text/workspace_win.h"
#include "paint/mergegrid.h"
#include "pdf/previews.h"

namespace {
// passOn lets the next stage, or DefWindowProcW, see the message; handled0 ends it with result 0.
constexpr StageResult passOn{0, false};
constexpr StageResult handled0{0, true};

// GetCursorPos gives screen coordinates, so they are converted for WM_SETCURSOR, whose arguments
// carry no point.
Point cursorInClient(HWND hwnd) {
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(hwnd, &p);
  return {p.x, p.y};
}

// --- Mouse ---

void trackMouseLeave(HWND hwnd) {
  // Asks for one WM_MOUSELEAVE; tracking ends once that message is sent, so each WM_MOUSEMOVE asks
  // again.
  TRACKMOUSEEVENT t{};
  t.cbSize = sizeof t;
  t.dwFlags = TME_LEAVE;
  t.hwndTrack = hwnd;
  t.dwHoverTime = 0;
  TrackMouseEvent(&t);
}

// The first professional action whose rectangle holds the point, or an empty Rect; comparing it
// tells whether the hovered action changed.
Rect firstActionRect(Point p) {
  for (const auto& a : proActions)
    if (a.r.contains(p.X, p.Y)) return a.r;
  return {};
}

void mainClick(const LayoutSnapshot& s, Point p);

// A left click, routed over one snapshot of the layout: the professional targets first, then
// the main ones.
void click(Point p) {
  // Both routers read the same snapshot, so a click cannot match one layout for the professional
  // targets and another for the main ones.
  const LayoutSnapshot s = captureLayout();
  const ProClick c = proClickRoute(s, p.X, p.Y);
  switch (c.kind) {
    case ProClickKind::PassOn: return mainClick(s, p);
    case ProClickKind::ShowText:
      currentPage = Page::Text;
      invalidate();
      return;
    case ProClickKind::RunAction: {
      // Copied first: the action may repaint (a dialog), which rebuilds proActions.
      if (size_t(c.action) < proActions.size()) {
        const std::function<void()> action = proActions[size_t(c.action)].f;
        if (action) action();
      }
      invalidate();
      return;
    }
    // Consume ends the click here, without trying the main routes.
    case ProClickKind::Consume: return;
  }
}

// The general settings tab and the reset dialog over it; true when the click acted.
bool settingsPageClick(const MainClick& c) {
  switch (c.kind) {
    case MainClickKind::ResetConfirm: confirmResetDialog(); return true;
    case MainClickKind::ResetCancel: cancelResetDialog(); return true;
    // Page targets count only on the settings page, and only when generalClick reports that it
    // acted.
    case MainClickKind::PageTarget: return currentPage == Page::Settings && generalClick(c.id);
    default: return false;
  }
}

// Leaving the text page hides its edit controls; the keyboard comes back to the main window so
// that the keys of the other pages (the merge grid's) reach it.
void focusMainOffText() {
  // Only when the new page is not the text page. Focus moves back only from the two edit controls,
  // so focus anywhere else is left alone.
  if (currentPage == Page::Text) return;
  HWND focus = GetFocus();
  if (focus && (focus == hwndTextInput || focus == hwndTextOutput)) SetFocus(hwndMain);
}

void mainClick(const LayoutSnapshot& s, Point p) {
  const MainClick c = mainClickRoute(s, p.X, p.Y);
  // Each kind matches at most one check below. Home and PDF page targets always repaint, while
  // help, about and video repaint only when their handler reports a change.
  if (c.kind == MainClickKind::SwitchPage) {
    currentPage = c.page;
    focusMainOffText();
    invalidate();
  }
  if (c.kind == MainClickKind::PageTarget && currentPage == Page::Home) {
    homeClickAt(p.X, p.Y);
    invalidate();
  }
  if (c.kind == MainClickKind::PageTarget && currentPage == Page::Help && helpClickAt(p.X, p.Y)) invalidate();
  if (c.kind == MainClickKind::PageTarget && currentPage == Page::About && aboutClickAt(p.X, p.Y)) invalidate();
  if (c.kind == MainClickKind::PageTarget && currentPage == Page::Video && videoClickAt(p.X, p.Y)) invalidate();
  if (c.kind == MainClickKind::SwitchTool) pdfTabClick(c.tool);
  if (c.kind == MainClickKind::PageTarget && currentPage == Page::PDF) {
    pdfPageClickAt(p.X, p.Y);
    invalidate();
  }
  // The reset dialog buttons act on any page.
  if (settingsPageClick(c)) invalidate();
}

// --- Drops ---

void mainDrop(HDROP drop) {
  // The paths are read before DragFinish, which frees the drop handle.
  const std::vector<std::string> paths = droppedFiles(drop);
  DragFinish(drop);
  // Home and Edit use only paths[0]; dropRoute returns Ignore for an empty drop on those routes,
  // so that element exists.
  DropContext ctx{currentPage, pdfTool, converting, pdfBusy, ocrBusy, paths.size()};
  switch (dropRoute(ctx)) {
    case DropRoute::Home: validateAndSetFile(paths[0]); break;
    case DropRoute::Images: addImageFiles(paths); break;
    case DropRoute::Office: addOfficeFiles(paths); break;
    case DropRoute::Merge: addMergePDFFiles(paths); break;
    case DropRoute::Compress:
      // The tool's list takes the new paths with its hint, and its previous results are cleared.
      addUtilityPDFFiles(compressFiles, paths, compressDropHint);
      compressResults.clear();
      break;
    case DropRoute::Convert:
      addUtilityPDFFiles(convertFiles, paths, convertDropHint);
      convertResults.clear();
      break;
    case DropRoute::Edit: setEditorPDF(paths[0]); break;
    // The OCR tool takes its drops in the enhanced procedure, before this one.
    case DropRoute::OCR:
    case DropRoute::Ignore: break;
  }
}
}  // namespace

std::vector<std::string> droppedFiles(HDROP drop) {
  std::vector<std::string> paths;
  // Index 0xFFFFFFFF asks DragQueryFileW for the number of files rather than for a path.
  const UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n; ++i) {
    // With a null buffer the call returns the path's length without the terminator. The buffer
    // gets one unit more, so paths longer than MAX_PATH are read whole. A path of length zero is
    // skipped.
    const UINT len = DragQueryFileW(drop, i, nullptr, 0);
    if (len == 0) continue;
    std::wstring buf(size_t(len) + 1, L'\0');
    const UINT got = DragQueryFileW(drop, i, buf.data(), len + 1);
    // Trimmed to the count actually copied, which drops the terminator.
    buf.resize(got);
    // Copied into a u16string and converted to UTF-8, so non-ASCII names survive.
    paths.push_back(fromUTF16(std::u16string(buf.begin(), buf.end())));
  }
  return paths;
}

// The draft is saved before the running work is stopped.
void runCloseSteps() {
  saveDraft();
  stopWork();
}

StageResult enhancedWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      // Passed on after the steps; the last stage posts the quit message instead of destroying the
      // window.
      runCloseSteps();
      return passOn;
    case WM_DROPFILES:
      if (currentPage == Page::PDF && pdfTool == PDFTool::OCR) {
        // The OCR tool takes its drops whatever else runs, but not while its own job runs.
        auto drop = reinterpret_cast<HDROP>(wParam);
        // While OCR runs, the drop is still finished and selectOCR receives an empty list.
        std::vector<std::string> paths = ocrBusy ? std::vector<std::string>{} : droppedFiles(drop);
        DragFinish(drop);
        selectOCR(paths);
        return handled0;
      }
      return passOn;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      // A brush comes back only for the OCR controls; other controls pass on to the text page
      // colouring in proWndProc.
      if (HBRUSH b = ocrControlColours(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)))
        return {LRESULT(b), true};
      return passOn;
    case WM_TIMER:
      // Only the draft timer is handled here; other timers pass on to later stages.
      if (wParam != timerDraftSave) return passOn;
      // One-shot: the timer is killed and its armed flag cleared before saving, so it can be armed
      // again.
      KillTimer(hwnd, timerDraftSave);
      draftTimerArmed = false;
      saveDraft();
      return handled0;
    default:
      // Each job message is handled here once: progress, and the end of every job.
      if (handleJobMessage(msg)) return handled0;
      return passOn;
  }
}

StageResult proWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Anything the enhanced stage handles never reaches the cases below.
  if (StageResult r = enhancedWndProc(hwnd, msg, wParam, lParam); r.handled) return r;
  switch (msg) {
    case WM_DESTROY:
      // This stage releases the hotkeys, cancels any text conversion and passes WM_DESTROY on, so
      // wndProc still frees the bitmaps and posts the quit message.
      dropHotkeys();
      if (textCancel) textCancel();
      return passOn;
    case WM_COMMAND:
      // Only EN_CHANGE from the text input schedules a conversion.
      if (LOWORD(wParam) != textInputControlID || HIWORD(wParam) != EN_CHANGE) return passOn;
      scheduleText();
      return handled0;
    case WM_TIMER:
      // The hotkey-claim and debounce timers end here; any other timer falls through to wndProc's
      // spinner step.
      if (wParam == timerHotkeysClaim) {
        retryHotkeysClaim();
        return handled0;
      }
      if (wParam != timerTextDebounce) return passOn;
      beginText();
      return handled0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (HBRUSH b = textControlColours(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)))
        return {LRESULT(b), true};
      return passOn;
    case WM_HOTKEY:
      handleHotkey(wParam);
      return handled0;
    case WM_SETTINGCHANGE:
      // Reapplies the theme only when the setting follows the system; the message is still passed
      // on.
      if (proSettings.Theme == "System") applyTheme(proSettings.Theme);
      return passOn;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      // The window cannot be sized below 1050 × 700; every other MINMAXINFO field is left as it
      // was.
      info->ptMinTrackSize.x = 1050;
      info->ptMinTrackSize.y = 700;
      return handled0;
    }
    case WM_MOUSEMOVE: {
      trackMouseLeave(hwnd);
      mousePos = pointFromLParam(int64_t(lParam));
      const Rect r = firstActionRect(mousePos);
      // Repaints only when the hovered action changes. The move is passed on so that wndProc
      // updates the main hover id and the merge drag.
      if (!(r == hoverActionRect)) {
        hoverActionRect = r;
        invalidate();
      }
      return passOn;
    }
    case WM_MOUSELEAVE:
      // (-1, -1) marks the pointer as outside the window; all hover state is cleared and the frame
      // repaints.
      mousePos = {-1, -1};
      hoverActionRect = {};
      hoverID = 0;
      invalidate();
      return passOn;
    case WM_LBUTTONDOWN:
      // Clicks act on button press, not on release.
      click(pointFromLParam(int64_t(lParam)));
      return handled0;
    case WM_MOUSEWHEEL:  // the general settings tab scrolls; other pages get it below
      // When settingsWheel does not take the wheel, wndProc tries the editor and the help page.
      return settingsWheel(wheelDelta(uint64_t(wParam))) ? handled0 : passOn;
    default:
      if (msg == msgUITask) {
        // Posted UI tasks run here on the window's thread, selected by the id in wParam.
        runUITask(uintptr_t(wParam));
        return handled0;
      }
      return passOn;
  }
}

LRESULT CALLBACK wndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (StageResult r = proWndProc(hwnd, msg, wParam, lParam); r.handled) return r.result;
  switch (msg) {
    case WM_DESTROY:
      // The handles are deleted and nulled, so nothing later deletes them a second time.
      if (videoProfileBitmap) DeleteObject(videoProfileBitmap);
      if (telegramLogoBitmap) DeleteObject(telegramLogoBitmap);
      videoProfileBitmap = telegramLogoBitmap = nullptr;
      cleanupPDFPreviewBitmaps();
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      // The low and high words of lParam carry the new client width and height.
      clientWidth = LOWORD(lParam);
      clientHeight = HIWORD(lParam);
      invalidate();
      return 0;
    case WM_PAINT:
      paintUI(hwnd);
      return 0;
    // Only the quit message is posted, with no DestroyWindow, so the window still exists when the
    // message loop ends.
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    // Returning 1 reports the background as erased, which leaves all drawing to WM_PAINT.
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR: {
      const Point p = cursorInClient(hwnd);
      // A hand cursor over any hover target; elsewhere the default procedure sets the class
      // cursor.
      if (hoverAt(captureLayout(), p.X, p.Y) != 0) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return 1;
      }
      break;
    }
    case WM_KEYDOWN:
      // The merge grid gets keys first; Esc acts only when the grid did not take it.
      if (mergeKeyDown(unsigned(wParam))) return 0;
      if (wParam == VK_ESCAPE) {
        switch (escapeAction(resetModalOpen, converting, pdfBusy)) {
          case EscapeAction::CloseResetDialog:
            cancelResetDialog();
            invalidate();
            return 0;
          case EscapeAction::Quit:
            // Quitting with Esc runs the same close steps as closing the window.
            runCloseSteps();
            PostQuitMessage(0);
            return 0;
          // During a conversion or PDF job, Esc falls through to the default procedure, neither
          // quitting nor cancelling here.
          case EscapeAction::Default: break;
        }
      }
      break;
    case WM_TIMER:
      // Any timer reaching this stage advances the spinner while a job runs and is otherwise
      // swallowed.
      if (converting || pdfBusy) {
        spinnerFrame = nextSpinnerFrame(spinnerFrame, true);
        invalidate();
      }
      return 0;
    case WM_MOUSEMOVE: {
      const Point p = pointFromLParam(int64_t(lParam));
      // Whether the left button is held comes from MK_LBUTTON in wParam.
      mergeDragMove(p.X, p.Y, (wParam & MK_LBUTTON) != 0);
      const int id = hoverAt(captureLayout(), p.X, p.Y);
      if (id != hoverID) {
        hoverID = id;
        invalidate();
      }
      editorMouseMove(p.X, p.Y);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      const Point screen = pointFromLParam(int64_t(lParam));  // wheel points are in screen pixels
      POINT pt{screen.X, screen.Y};
      ScreenToClient(hwnd, &pt);
      // editorWheel is given the Ctrl state and reports whether it took the wheel; if it did not,
      // only the help page scrolls.
      const bool ctrl = (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0;
      if (editorWheel(pt.x, pt.y, wheelDelta(uint64_t(wParam)), ctrl)) return 0;
      if (currentPage == Page::Help) {
        // The help scroll is clamped against the content height and the viewport height.
        helpScroll = helpWheelScroll(helpScroll, wheelDelta(uint64_t(wParam)), helpContentHeight,
                                     helpViewportRect.H);
        invalidate();
        return 0;
      }
      break;
    }
    case WM_DROPFILES:
      mainDrop(reinterpret_cast<HDROP>(wParam));
      return 0;
    case msgRenderDone:
      // When a render finishes, the editor takes its result and reports missing pages, and then
      // the frame repaints.
      editorRenderDone();
      editorReportPageLack();
      invalidate();
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}
