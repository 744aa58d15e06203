/*
 * Locates an Edge or Chrome executable by building an ordered list of candidate paths and
 * returning the first that names an existing file. onSearchPath supplies the search-path
 * candidates by walking the separator-split PATH value and testing each absolute folder. The
 * installation candidates are joined below each non-blank program or local-data variable.
 * Duplicates are dropped case-insensitively before a candidate is touched. findPDFJSBrowser only
 * binds the real environment reader and separator, so tests can supply both.
 */
#include "editor/browser.h"

#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "core/base/fs.h"
#include "core/base/strings.h"

namespace fs = std::filesystem;

namespace {

// Any error from status, such as a missing file, counts as absent; a folder named like the browser
// is rejected.
bool isFile(const std::string& path) {
  std::error_code ec;
  const auto st = fs::status(toPath(path), ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

// name in the first absolute folder of PATH that holds it; "" when none does.
std::string onSearchPath(const std::string& pathList, char sep, std::string_view name) {
  size_t start = 0;
  // start may equal size(), so a trailing separator yields one last empty entry, which is skipped.
  // Example: "a:b" gives "a" (start becomes 2), then "b" (start becomes 4, ending the loop); an
  // empty list gives one empty entry.
  while (start <= pathList.size()) {
    size_t end = pathList.find(sep, start);
    if (end == std::string::npos) end = pathList.size();
    // Spaces around an entry are trimmed before it is checked for being absolute.
    const std::string folder(trimSpace(std::string_view(pathList).substr(start, end - start)));
    start = end + 1;
    // A relative entry would search the current folder, which a download may control.
    if (folder.empty() || !toPath(folder).is_absolute()) continue;
    const std::string candidate = pathString(toPath(folder) / toPath(name));
    if (isFile(candidate)) return candidate;
  }
  return "";
}

}  // namespace

std::string findPDFJSBrowserWith(const std::function<std::string(std::string_view)>& env, char listSeparator) {
  const std::string pathList = env("PATH");
  // A lookup that finds nothing adds "", which the loop below skips.
  std::vector<std::string> candidates{onSearchPath(pathList, listSeparator, "msedge.exe"),
                                      onSearchPath(pathList, listSeparator, "chrome.exe")};
  // For each base folder, Edge's place is added before Chrome's, so an earlier folder's Chrome
  // beats a later folder's Edge.
  for (const char* var : {"ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"}) {
    const std::string base(trimSpace(env(var)));
    if (base.empty()) continue;
    candidates.push_back(pathString(toPath(base) / "Microsoft" / "Edge" / "Application" / "msedge.exe"));
    candidates.push_back(pathString(toPath(base) / "Google" / "Chrome" / "Application" / "chrome.exe"));
  }
  std::set<std::string> tried;
  for (const auto& c : candidates) {
    // insert reports false for a path already seen, so a folder reached both through PATH and a
    // program variable is checked once, even if its letter case differs.
    if (c.empty() || !tried.insert(asciiLower(c)).second) continue;
    if (isFile(c)) return c;
  }
  return "";
}

std::string findPDFJSBrowser() {
  return findPDFJSBrowserWith([](std::string_view name) { return environmentValue(name); }, pathListSeparator());
}
