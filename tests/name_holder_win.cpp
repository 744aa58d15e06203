#include "tests/name_holder_win.h"

#include "core/base/process.h"
#include "core/base/utf_win.h"
#include "tests/test_env.h"

HeldName::HeldName(const std::wstring& name) {
  static int count = 0;
  const std::wstring tag = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count);
  const std::wstring heldName = L"dokvela-name-held-" + tag, goName = L"dokvela-name-go-" + tag;
  heldEvent_ = CreateEventW(nullptr, TRUE, FALSE, heldName.c_str());
  goEvent_ = CreateEventW(nullptr, TRUE, FALSE, goName.c_str());
  const std::string program = programPath("name_holder_standin");
  std::wstring cmd = wideText(windowsCommandLine(
      program, {narrowText(name), narrowText(heldName), narrowText(goName), std::to_string(GetCurrentProcessId())}));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (!heldEvent_ || !goEvent_ ||
      !CreateProcessW(wideText(program).c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) {
    pi_ = {};
    return;
  }
  // An end before it holds the name is no hold. Its start under Wine on a busy machine may take
  // many seconds: only a holder that hangs reaches the bound.
  HANDLE waits[2] = {heldEvent_, pi_.hProcess};
  held_ = WaitForMultipleObjects(2, waits, FALSE, 120000) == WAIT_OBJECT_0;
}

bool HeldName::letGo() {
  if (!pi_.hProcess) return false;
  SetEvent(goEvent_);
  DWORD code = 99;
  if (WaitForSingleObject(pi_.hProcess, 120000) == WAIT_OBJECT_0) GetExitCodeProcess(pi_.hProcess, &code);
  else TerminateProcess(pi_.hProcess, 99);
  CloseHandle(pi_.hProcess);
  CloseHandle(pi_.hThread);
  pi_ = {};
  return code == 0;
}

HeldName::~HeldName() {
  letGo();
  for (HANDLE h : {heldEvent_, goEvent_})
    if (h) CloseHandle(h);
}
