#pragma once
// Every dialog the program shows through Windows: message boxes, the yes/no question, the
// open dialogs and the save dialog. All run on the UI thread, owned by the main window, and
// block until the user answers; a cancelled or failed dialog gives an empty path or list.
//
// The functions here build each dialog's request (caption, flags, title, filter, buffer,
// folder) and read its answer; the dialog itself is shown through `dialogSeam()`, which the
// Windows build points at the real dialogs and a test replaces with its own answers.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/error.h"
#include "core/shared/prompt.h"

inline constexpr std::string_view dialogCaption = "Dokvela";

// Message-box flags (Windows values).
inline constexpr unsigned mbIconError = 16;
inline constexpr unsigned mbIconInformation = 64;
inline constexpr unsigned mbYesNoQuestion = 36;
inline constexpr unsigned mbTopmost = 0x40000;
inline constexpr int answerYes = 6;

// Open and save dialog flags (Windows OFN_ values).
inline constexpr unsigned ofnOverwritePrompt = 0x2;
inline constexpr unsigned ofnHideReadOnly = 0x4;
inline constexpr unsigned ofnAllowMultiSelect = 0x200;
inline constexpr unsigned ofnPathMustExist = 0x800;
inline constexpr unsigned ofnFileMustExist = 0x1000;
inline constexpr unsigned ofnExplorer = 0x80000;

struct MessageBoxRequest {
  std::string caption;
  std::string text;
  unsigned flags{0};
};

struct FileDialogRequest {
  bool save{false};
  std::string title;
  std::u16string filter;       // description/pattern pairs, each ended by NUL, then one more NUL
  size_t bufferUnits{0};       // the size of the answer buffer in UTF-16 units
  std::u16string fileName;     // put into the buffer before the dialog opens
  std::string initialFolder;   // empty: Windows chooses
  std::string defaultExt;      // empty: none
  unsigned flags{0};
};

struct FileDialogReply {
  bool ok{false};
  std::u16string buffer;       // the dialog's buffer as it left it
};

// Where the dialogs are actually shown. An empty function shows nothing (cancelled, No); the
// Windows side installs the real dialogs (`useSystemDialogs`, dialogs_win.h), tests their own.
struct DialogSeam {
  std::function<int(const MessageBoxRequest&)> messageBox;  // the answer (6 = Yes)
  std::function<FileDialogReply(const FileDialogRequest&)> fileDialog;
  std::function<PromptResult(const PromptRequest&)> prompt;
  // The exception dictionary's dialog: the title and three initial values (text/dictionary.h;
  // the window glue installs the Windows one).
  std::function<PromptResult(const PromptRequest&)> dictionary;
};
DialogSeam& dialogSeam();

// --- The dialogs ---
// An error box (16) shows `safeSystemError` of the text; every box is topmost.
void messageBox(std::string_view caption, std::string_view text, unsigned flags);
// An error box of errorBoxText(e): the sentence of the error's kind with its words as detail, or
// its words. With a heading ("Faylni saqlab bo‘lmadi:"), the heading on a line of its own first.
void showError(const Error& e);
void showError(std::string_view heading, const Error& e);
template <class T>
void showError(const Result<T>& r) {
  if (!r) showError(r.error());
}
bool confirm(std::string_view question);
std::string chooseFile(std::string_view kind);  // "txt", "docx", "pptx", "xlsx" or anything else
std::vector<std::string> chooseImagesMulti();
std::vector<std::string> chooseOfficeFilesMulti();
std::vector<std::string> choosePDFFilesMulti();
std::vector<std::string> choosePDFUtilityFilesMulti(std::string_view title);
// Offers `brandedDownloadName` of the suggested name.
std::string chooseSavePath(std::string_view suggestedName, std::string_view sourcePath);
// The open dialogs start in `LastFolder` when `RememberLastFolder` is on (appSettings).
// The modal prompt (core/shared/prompt.h). With no labels it returns at once, not saved.
PromptResult promptEditorFields(const std::string& title, const std::vector<std::string>& labels,
                                const std::vector<std::string>& values);

// --- Their rules, as pure functions ---
using FilterPairs = std::vector<std::pair<std::string_view, std::string_view>>;
std::u16string dialogFilter(const FilterPairs& pairs);
// The request of an open dialog (title, filter, buffer, flags); no initial folder yet.
FileDialogRequest chooseFileRequest(std::string_view kind);
FileDialogRequest multiOpenRequest(std::string_view which, std::string_view title);
// The save dialog's request for a name that already carries the download suffix.
FileDialogRequest saveRequest(std::string_view name);
// The lower-cased extension without its dot, from the last "." after the last separator.
std::string saveExtension(std::string_view name);
// The folder a dialog starts in: the remembered folder when it is not blank; else, for the
// save dialog, the source path's folder ("." without one); else empty (Windows chooses).
std::string initialFolder(std::string_view remembered, bool forSave, std::string_view sourcePath);
// The text of a buffer up to its first NUL.
std::string bufferText(std::u16string_view buffer);
// The paths of a multiple selection: one string is a full path; several are a folder and the
// names in it.
std::vector<std::string> parseMultiSelection(std::u16string_view buffer);

// Tells the user once, in a message box, what became of a damaged professional.json (after
// the main window exists); nothing when the file was sound.
void showProRescueNotice();

// Replaces `dialogSeam()` for the life of the object (tests).
class ScopedDialogSeam {
 public:
  explicit ScopedDialogSeam(DialogSeam seam);
  ~ScopedDialogSeam();
  ScopedDialogSeam(const ScopedDialogSeam&) = delete;
  ScopedDialogSeam& operator=(const ScopedDialogSeam&) = delete;

 private:
  DialogSeam saved_;
};
