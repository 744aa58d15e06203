#pragma once
// The text layer of one PDF page, read by pdf.js in a headless browser (Edge or Chrome): the
// program runs no JavaScript itself. One call:
//  1. listens on 127.0.0.1 and a port the system picks, and serves there, every path under
//     "/<token>/", the host page "extract.html", the two pdf.js scripts, the one PDF as
//     "input.pdf" (nothing else of the disk) and the result path "result";
//  2. starts the browser without a window, on a fresh profile folder
//     (Dokvela\pdfjs_browser\<token> in the temporary folder), on the host page, which reads
//     the page's text items with pdf.js and posts them back as blocks (or an error);
//  3. waits for the first of: the posted blocks, a posted error, the browser's end, the
//     time-out (12 s);
//  4. then, on every way out (a throw too, which the call passes on) and in this order: kills
//     the browser and everything it started, removes the profile folder, stops the server and
//     closes the listener. Nothing survives a call, and no peer can hold it: the server lets go
//     of every connection within about a second of the end, however slowly a peer sends or reads.
// Safety: the server answers only requests whose Host is its own address (127.0.0.1:<port>),
// so a web page cannot reach it through a name that points at the loopback; every path carries
// a token with 128 random bits and anything else is not found, so another local process that
// finds the port can neither read the user's PDF nor post a result. A connection has a second
// from its accept to send its request's head (line and headers), which must end within
// textLayerHeadLimit bytes: a longer head is refused before any of it is parsed, a late one is
// closed unanswered, so that peers that trickle cannot hold the server's workers. A request
// reads at most the result's limit and its head; a body is read only for the result, which is
// refused unread when it says it is longer than the limit.
// Blocking; runs on the page analysis's background task. Errors are Uzbek texts.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/process.h"
#include "editor/textblock.h"

struct TextLayerEnv {
  std::string browser;  // the browser's full path; empty: no browser was found
  std::function<Result<ProcessResult>(const ProcessRun&)> run;  // empty: runProcess
  std::chrono::milliseconds timeout{12000};
  std::string tempDir;  // empty: userTempDir()
};

// The error when no browser was found.
inline constexpr std::string_view textLayerNoBrowserText = "Microsoft Edge yoki Google Chrome topilmadi";

// The blocks of the page (an empty list when its text items are all blank), or the error.
Result<std::vector<pdfEditorTextBlock>> extractPDFEditorTextLayer(const TextLayerEnv& env, const std::string& path,
                                                                  int page);
// The same with the browser of findPDFJSBrowser (editor/browser.h) and the 12 s time-out.
Result<std::vector<pdfEditorTextBlock>> extractPDFEditorTextLayerEdge(const std::string& path, int page);

// --- The pieces, for tests ---
// The browser's arguments, in order.
std::vector<std::string> pdfjsBrowserArgs(std::string_view profileDir, std::string_view pageURL);
// The paths of one run, each under "/<token>/".
struct TextLayerPaths {
  std::string page, script, worker, pdf, result;
};
TextLayerPaths textLayerPaths(std::string_view token);
// The host page: extract.html with the block mapping (textlayer_blocks.js) inside it, the
// run's paths and the page number.
std::string textLayerHostPage(const TextLayerPaths& paths, int page);
// A new token: the Unix time in nanoseconds in base 36, then 128 random bits in hexadecimal;
// empty when no random bits can be had.
std::string textLayerToken();

// What the result handler makes of a posted body: its answer, and the report (blocks or an
// error) that the wait receives, if any.
struct TextLayerPost {
  int status{204};
  std::optional<std::vector<pdfEditorTextBlock>> blocks;
  std::optional<std::string> error;
};
TextLayerPost decodeTextLayerPost(std::string_view body);

// The longest result body taken: the blocks of one page, some 250 bytes of JSON each, fit many
// times over. A longer one is refused, not cut.
inline constexpr size_t textLayerBodyLimit = 4 * 1024 * 1024;
// The longest request head (its line and headers) taken: a browser's requests for the host page
// need well under 1 KiB. A longer one is refused (431) before any of it is parsed.
inline constexpr size_t textLayerHeadLimit = 4 * 1024;

// A time-out's seconds as the editor's texts give them: "12", "1,5", "0,02".
std::string timeoutSecondsText(std::chrono::milliseconds t);
// The error of a run that timed out: "PDF.js matn qatlami 12 soniyada tayyor bo‘lmadi" for 12 s.
std::string textLayerTimeoutText(std::chrono::milliseconds t);

// The one-slot queues between the server's handlers and the waiting task (the page's blocks,
// the page's error), the browser's end, and the wait for the first of them. A report into a
// full slot is dropped, so only the first error and the first block list of a run count.
class TextLayerReports {
 public:
  void blocks(std::vector<pdfEditorTextBlock> b);
  void error(std::string text);
  // How the browser ended: no failure for a clean end; startFailed when it never ran.
  void ended(std::optional<Error> failure, bool startFailed);
  // The outcome within the time-out, as the texts of extractPDFEditorTextLayer (after it,
  // textLayerTimeoutText); when several are ready, blocks go before an error and an error
  // before the browser's end.
  Result<std::vector<pdfEditorTextBlock>> wait(std::chrono::milliseconds timeout);

 private:
  std::mutex mu_;
  std::condition_variable ready_;
  std::optional<std::vector<pdfEditorTextBlock>> blocks_;
  std::optional<std::string> error_;
  bool ended_{false};
  std::optional<Error> endFailure_;
  bool startFailed_{false};
};
