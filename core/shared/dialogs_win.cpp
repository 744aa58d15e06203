#include "core/shared/dialogs_win.h"

#include <windows.h>
#include <commdlg.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "core/shared/prompt_win.h"
#include "core/shared/window_state_win.h"
#include "core/base/utf.h"
#include "core/base/utf_win.h"
#include "paint/kit/kit_win.h"

static_assert(ofnOverwritePrompt == OFN_OVERWRITEPROMPT && ofnHideReadOnly == OFN_HIDEREADONLY &&
              ofnAllowMultiSelect == OFN_ALLOWMULTISELECT && ofnPathMustExist == OFN_PATHMUSTEXIST &&
              ofnFileMustExist == OFN_FILEMUSTEXIST && ofnExplorer == OFN_EXPLORER);
static_assert(mbIconError == MB_ICONERROR && mbIconInformation == MB_ICONINFORMATION &&
              mbYesNoQuestion == (MB_YESNO | MB_ICONQUESTION) && mbTopmost == MB_TOPMOST && answerYes == IDYES);

namespace {
// The user's Documents folder; empty when the system does not name one.
std::u16string documentsFolder() {
  PWSTR path = nullptr;
  std::u16string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &path)) && path)
    folder = reinterpret_cast<const char16_t*>(path);
  CoTaskMemFree(path);
  return folder;
}

int showMessageBox(const MessageBoxRequest& r) {
  std::u16string text = toUTF16(r.text), caption = toUTF16(r.caption);
  return MessageBoxW(hwndMain, wideChars(text), wideChars(caption), r.flags);
}

FileDialogReply showFileDialog(const FileDialogRequest& r) {
  std::u16string buffer(r.bufferUnits, u'\0');
  buffer.replace(0, std::min(r.fileName.size(), buffer.size() - 1), r.fileName, 0, buffer.size() - 1);
  std::u16string title = toUTF16(r.title), folder = toUTF16(r.initialFolder), ext = toUTF16(r.defaultExt);
  // With no folder to start in, Windows would pick the process's working folder.
  if (folder.empty()) folder = documentsFolder();
  OPENFILENAMEW ofn{};
  static_assert(sizeof(OPENFILENAMEW) == 152);
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwndMain;
  ofn.lpstrFilter = wideChars(r.filter);
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = reinterpret_cast<LPWSTR>(buffer.data());
  ofn.nMaxFile = DWORD(buffer.size());
  ofn.lpstrTitle = wideChars(title);
  ofn.lpstrInitialDir = folder.empty() ? nullptr : wideChars(folder);
  ofn.lpstrDefExt = ext.empty() ? nullptr : wideChars(ext);
  ofn.Flags = r.flags;
  BOOL ok = r.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  return {ok != FALSE, std::move(buffer)};
}
}  // namespace

DialogSeam systemDialogs() { return {showMessageBox, showFileDialog, runPromptWindow}; }

void useSystemDialogs() { dialogSeam() = systemDialogs(); }
