#include "text/clipboard_win.h"

#include <cstring>

#include "core/shared/window_state_win.h"
#include "text/clipboard.h"

namespace {
// Unlocks and closes on every way out of a read (unlock first).
struct OpenClipboardRead {
  HGLOBAL block{nullptr};
  ~OpenClipboardRead() {
    if (block) GlobalUnlock(block);
    CloseClipboard();
  }
};
// The claim on the keys: a named mutex of the session, owned by the UI thread while this copy
// holds the keys (its end lets it go, abandoned, which the next copy takes as free).
HANDLE keysClaim = nullptr;
bool keysClaimed = false;

bool claimKeys() {
  if (keysClaimed) return true;
  if (!keysClaim) keysClaim = CreateMutexW(nullptr, FALSE, L"Local\\Dokvela-hotkeys");
  if (!keysClaim) return true;  // no claim to be had: the registration alone decides
  const DWORD w = WaitForSingleObject(keysClaim, 0);
  keysClaimed = w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
  return keysClaimed;
}

void releaseKeys() {
  if (keysClaimed) ReleaseMutex(keysClaim);
  keysClaimed = false;
}
}  // namespace

Result<std::string> systemReadClipboard() {
  if (!OpenClipboard(hwndMain)) return fail(std::string(clipboardBusyRead));
  OpenClipboardRead open;
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (!data) return fail(std::string(clipboardNoText));
  const auto* units = static_cast<const char16_t*>(GlobalLock(data));
  if (!units) return fail(std::string(clipboardLockFailed));
  open.block = data;
  return clipboardBlockText(units, GlobalSize(data));
}

Status systemWriteClipboard(std::string_view text) {
  const std::u16string units = clipboardBlockFor(text);
  const size_t bytes = units.size() * sizeof(char16_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!block) return fail(std::string(clipboardAllocFailed));
  void* p = GlobalLock(block);
  if (!p) {
    GlobalFree(block);
    return fail(std::string(clipboardBlockLockFailed));
  }
  std::memcpy(p, units.data(), bytes);
  GlobalUnlock(block);
  if (!OpenClipboard(hwndMain)) {
    GlobalFree(block);
    return fail(std::string(clipboardBusyWrite));
  }
  Status result;
  if (!EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, block)) {
    GlobalFree(block);
    result = fail(std::string(clipboardRefused));
  }
  CloseClipboard();
  return result;
}

ClipboardHooks systemClipboard() {
  ClipboardHooks s;
  s.read = systemReadClipboard;
  s.write = systemWriteClipboard;
  s.sequenceNumber = [] { return uint32_t(GetClipboardSequenceNumber()); };
  s.beep = [] { MessageBeep(MB_ICONASTERISK); };
  s.registerHotkey = [](int id, unsigned modifiers, unsigned key) {
    return RegisterHotKey(hwndMain, id, modifiers, key) != 0;
  };
  s.unregisterHotkey = [](int id) { UnregisterHotKey(hwndMain, id); };
  s.claimKeys = claimKeys;
  s.releaseKeys = releaseKeys;
  return s;
}
