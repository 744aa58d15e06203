#pragma once
// Fitting into Windows: the Run entry (start with Windows), the Explorer verbs for the supported
// file types, the command-line action such a verb starts the program with, and opening links.
// The registry is changed only by running reg.exe (by its full path in the system folder, each
// argument quoted) in a hidden window; nothing here reads the registry itself.
//
// The logic is portable and runs through `winIntegrationHooks()`, which start-up points at
// reg.exe, rundll32.exe, the shell notification and the running executable's path
// (systemWinIntegration in wininteg_win.h); tests replace it with a recorder.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/choices.h"
#include "core/base/error.h"
#include "core/base/process.h"

struct explorerEntry {
  std::string Ext;     // ".docx"
  std::string ID;      // the verb's key name, "DVLatin"
  std::string Label;   // the menu text
  std::string Action;  // the command-line action, "latin"
};

// The sixteen verbs, in the order they are written.
const std::vector<explorerEntry>& explorerEntries();

inline constexpr std::string_view runKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// "HKCU\Software\Classes\SystemFileAssociations\<ext>\shell\<id>"
std::string explorerKey(const explorerEntry& e);
// "\"<exe>\" --action <action> \"%1\""
std::string explorerCommandLine(std::string_view exePath, std::string_view action);

// The system's side of the integration: set at start-up by core/wiring_win.cpp to
// systemWinIntegration(), tests set their own. Until then the first four fail ("dastur yo‘li
// noma’lum", "reg.exe bu tizimda yo‘q", "rundll32.exe bu tizimda yo‘q") or do nothing; a member
// emptied afterwards is called without a check, except checkPath.
struct WinIntegrationHooks {
  // The running executable's full path.
  std::function<Result<std::string>()> exePath;
  // Runs reg.exe with the arguments in a hidden window and waits (output and errors together).
  std::function<Result<ProcessResult>(const std::vector<std::string>& args)> reg;
  // Starts rundll32.exe with the arguments in a hidden window, without waiting.
  std::function<Status(const std::vector<std::string>& args)> startRundll;
  // Tells the shell that file associations changed.
  std::function<void()> notifyAssociations;
  // Whether a command-line action's path can be opened: the file system's answer. Unset: no check.
  std::function<Status(const std::string& path)> checkPath;
};
WinIntegrationHooks& winIntegrationHooks();

// Adds or removes the Run value "Dokvela" holding the quoted executable path. Removing a value
// that does not exist succeeds (reg.exe's English or Uzbek answer).
Status applyWindowsStartup(bool enable);
// Runs reg.exe; a failed run (or a non-zero exit) becomes
// "Explorer sozlamasi: <trimmed output>: <error>".
Status runReg(const std::vector<std::string>& args);
// Writes every verb (stopping at the first failure), or removes the verbs that exist (trying
// all, reporting the first failure); then notifies the shell when writing completed or when
// removing.
Status setExplorer(bool enable);
// At start-up, with the stored switch, so that a change an exit cut short is finished or undone:
// setExplorer(on) unless the verbs are already as it would leave them, which one reg.exe run
// shows ("export" of explorerRoot into a file of the program's own in the temporary folder,
// removed after; its text is exact where "query" loses letters outside the console's code page).
// On: every verb in place as setExplorer(true) writes it; off: no key of any verb. Then nothing
// is written and the shell is not told. A failed read goes on to setExplorer(on). Stale files of
// exports that an exit cut short are removed first: the caller holds the lock of the
// integration's changes (core/shared/integration_queue.h).
Status refreshExplorer(bool on);
// The same for the Run entry: on, it is written; off, it is removed when "query" finds it.
Status refreshWindowsStartup(bool on);
inline constexpr std::string_view explorerRoot = "HKCU\\Software\\Classes\\SystemFileAssociations";
// The string values of a reg.exe export (the file's bytes: UTF-16 with its byte-order mark, as
// reg.exe writes it, or UTF-8): key as the export names it ("HKEY_CURRENT_USER\..."), in ASCII
// lower case, to value name (lower case; "" the default value) to text. Other types are left out.
using RegStrings = std::map<std::string, std::map<std::string, std::string>>;
RegStrings parseRegExport(std::string_view fileBytes);
// Whether every verb, its icon and its command are there as setExplorer(true) writes them for exe.
bool explorerVerbsInPlace(const RegStrings& reg, std::string_view exe);
// Whether the key of any verb, or of its command, is there.
bool anyExplorerVerb(const RegStrings& reg);

// Starts the default handler of a web, Telegram or telephone link: an https, http or "tel:" one
// (linkKind, core/base/endpoints.h). "havola bo‘sh" for a blank one; any other value starts
// nothing and fails with linkNotSetText (paint/links.h), as a link this build lacks.
Status openExternalURL(std::string_view address);

// --- The command-line action ---
struct ExplorerArgs {
  std::string Action;
  std::string Path;
};
// At least four arguments counting the program's name, the second exactly "--action".
std::optional<ExplorerArgs> parseExplorerArgs(const std::vector<std::string>& argv);

// Carries out the action of argv (the process's arguments, UTF-8), if it names one: "latin" and
// "cyrillic" open the file in the document workspace of the home page with that direction,
// "compress" adds it to the compress tool, "pdf" to the images or the Office tool. A path that
// fails the check is shown in an error box (core/shared/dialogs.h); the window is repainted at
// the end.
void handleExplorerArgs(const std::vector<std::string>& argv);
