#pragma once
// Naming, placing, writing and showing result files. No state; any thread unless noted.
//   brandedDownloadName - the file name offered for a result, with the download suffix;
//   safeFileName        - a name from a web service made fit for a Windows file name;
//   uniquePath          - a path under which nothing exists yet, or an error (never overwrites);
//   writeUserResult     - writes a result and records it in the history (UI thread);
//   openInExplorer      - shows a saved file selected in its folder (failures ignored).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/choices.h"
#include "core/base/error.h"
#include "core/base/path.h"

inline constexpr std::string_view downloadSuffix = " @Norvelin telegram kanalidan yuklab olindi";

// The base name of name (trimmed, trailing separators ignored), made safe, with the download
// suffix before its extension, unless its stem already holds the suffix.
std::string brandedDownloadName(std::string_view name);

// name without the characters Windows forbids (\ / : * ? " < > | and control characters),
// trailing dots and blanks, and with a reserved device name (CON, NUL, COM1, ...) prefixed by
// "_". When nothing usable is left, fallback is returned (made safe the same way).
std::string safeFileName(std::string_view name, std::string_view fallback = {});

// path when nothing exists there, else the first free "stem (n)ext" for n = 1..999; when all of
// those exist too, an error, so that no existing file is overwritten.
Result<std::string> uniquePath(std::string_view path);

// Writes content to a new temporary file beside path and moves it over path once complete (on
// any failure an existing file stays as it was and the temporary file is removed), then records
// path and the action in the history: the given action, or else defaultResultAction() of the
// current page. A failed write returns saveError of its error and records nothing.
Status writeUserResult(std::string_view path, std::string_view content,
                       std::optional<std::string_view> action = std::nullopt);
// What a user reads of a failed save of path: the error's words naming path instead of the
// temporary file; when path's folder takes no new entry, first folderNotWritableText of its
// name and those words as the detail. The kind and the cause are kept.
std::string folderNotWritableText(std::string_view name);
Error saveError(std::string_view path, const Error& e);
// "PDF: " and the PDF tool's name while the PDF page is shown, else "Transliteratsiya".
std::string defaultResultAction(bool pdfPageShown, PDFTool pdfTool);

// Starts Explorer with the arguments "/select," and path, without waiting.
void openInExplorer(std::string_view path);
// The arguments openInExplorer passes to Explorer.
std::vector<std::string> explorerSelectArgs(std::string_view path);

// What the helpers reach in the system; set at start-up by core/wiring_win.cpp.
struct ResultHooks {
  // Starts explorer.exe (by its full path, arguments quoted, not waited for). Unset: nothing starts.
  std::function<void(const std::vector<std::string>& args)> startExplorer;
};
ResultHooks& resultHooks();
