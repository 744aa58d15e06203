// Finding Edge or Chrome: the order of the candidates; folders and relative search-path
// entries skipped.
#include "editor/browser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/base/fs.h"
#include "tests/test_env.h"

namespace fs = std::filesystem;

namespace {

// Each test builds files under its own temporary folder and hands findPDFJSBrowserWith a fake
// environment read from vars, with ':' as the separator on every platform.
class FindBrowser : public ::testing::Test {
 protected:
  TempDir dir;
  std::map<std::string, std::string> vars;

  // Makes the file (or, with folder, a folder of that name) below the test folder; its path.
  std::string make(const std::string& relative, bool folder = false) {
    const fs::path p = toPath(dir.path()) / toPath(relative);
    // For a file only the parent folders are created; its two bytes matter only in that the file
    // exists.
    fs::create_directories(folder ? p : p.parent_path());
    if (!folder) {
      EXPECT_TRUE(writeFile(pathString(p), "MZ"));
    }
    return pathString(p);
  }
  // A path below the test folder with nothing created, for entries that point at missing folders.
  std::string base(const std::string& name) { return pathString(toPath(dir.path()) / name); }
  std::string find() {
    return findPDFJSBrowserWith(
        [&](std::string_view name) {
          auto it = vars.find(std::string(name));
          return it == vars.end() ? std::string() : it->second;
        },
        ':');
  }
};

}  // namespace

TEST_F(FindBrowser, TheSearchPathComesFirst) {
  const std::string onPath = make("bin/msedge.exe");
  make("pf/Microsoft/Edge/Application/msedge.exe");
  // The folder "empty" does not exist, so the search moves on to bin and stops there, before the
  // program folders.
  vars = {{"PATH", base("empty") + ":" + base("bin")}, {"ProgramFiles", base("pf")}};
  EXPECT_EQ(find(), onPath);
}

TEST_F(FindBrowser, EdgeBeforeChromeOnThePath) {
  make("a/chrome.exe");
  const std::string edge = make("b/msedge.exe");
  vars = {{"PATH", base("a") + ":" + base("b")}};
  EXPECT_EQ(find(), edge);  // msedge.exe is looked for on the whole path first
}

TEST_F(FindBrowser, TheProgramFoldersInTheirOrder) {
  const std::string x86Chrome = make("x86/Google/Chrome/Application/chrome.exe");
  make("pf/Microsoft/Edge/Application/msedge.exe");
  vars = {{"ProgramFiles(x86)", base("x86")}, {"ProgramFiles", base("pf")}};
  EXPECT_EQ(find(), x86Chrome);  // the x86 folder's Chrome before the other folder's Edge
  // Once Edge also exists below the x86 folder it wins, since Edge's place is tried before
  // Chrome's within each folder.
  make("x86/Microsoft/Edge/Application/msedge.exe");
  EXPECT_EQ(find(), base("x86") + "/Microsoft/Edge/Application/msedge.exe");
}

TEST_F(FindBrowser, ChromeInTheLocalApplicationDataIsFoundLast) {
  const std::string local = make("local/Google/Chrome/Application/chrome.exe");
  // ProgramFiles is all spaces and is skipped; the spaces around LOCALAPPDATA are trimmed away.
  vars = {{"ProgramFiles(x86)", base("x86")}, {"ProgramFiles", "   "}, {"LOCALAPPDATA", "  " + base("local") + " "}};
  EXPECT_EQ(find(), local);
}

TEST_F(FindBrowser, FoldersNamedLikeTheBrowserAndRelativePathsAreSkipped) {
  make("pf/Microsoft/Edge/Application/msedge.exe", true);
  make("bin/chrome.exe", true);
  const std::string chrome = make("pf/Google/Chrome/Application/chrome.exe");
  // The relative entry "bin" is skipped; the absolute bin holds only a folder named chrome.exe,
  // and Edge's place is also a folder, so Chrome below pf is the first file.
  vars = {{"PATH", "bin:" + base("bin")}, {"ProgramFiles", base("pf")}};
  EXPECT_EQ(find(), chrome);
}

TEST_F(FindBrowser, NothingFound) {
  EXPECT_EQ(find(), "");
  // Empty PATH entries and a missing folder give no candidate, and an empty LOCALAPPDATA is
  // skipped.
  vars = {{"PATH", ":" + base("nowhere") + ":"}, {"ProgramFiles", base("pf")}, {"LOCALAPPDATA", ""}};
  EXPECT_EQ(find(), "");
}
