// Another running copy of the program, as far as its settings go (tests only, never shipped): it
// loads the settings files of this user's configuration folder (the test points the folder
// into its own, which this process inherits), then makes one change `count` times, saving
// after each through the program's own code, and exits 0 when every save succeeded.
//
//   settings_copy_standin <what> <name> <count> [<ready file> <go file>]
//     rule     adds the rule "<name><i>" (Cyrillic "К<name><i>")
//     history  records "<name><i>.docx" as opened
//     switch   flips "Lug‘atsiz qisqartmalarni saqlash" (ProtectCaps)
//     general  flips the automatic saving of results (settings.json)
//     hold     takes the settings folder's lock and keeps it until the go file appears (a copy
//              stuck in its save)
//     draft    its text workspace restores text-draft.json; count 0: it types <name> at once,
//              1: after the go file, with "-" never; then it closes (saves its draft)
//   With the two files: once loaded it writes the first and waits for the second, so that
//   two copies start saving together.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "core/base/fs.h"
#include "core/shared/history.h"
#include "core/base/folder_lock.h"
#include "core/shared/settings.h"
#include "text/workspace.h"

namespace {
bool waitForFile(const std::string& path) {
  for (int i = 0; i < 20000; ++i) {
    if (std::filesystem::exists(toPath(path))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: settings_copy_standin rule|history|switch|general|hold|draft NAME COUNT [READY GO]\n");
    return 2;
  }
  const std::string what = argv[1], name = argv[2];
  const int count = std::stoi(argv[3]);
  loadSettings();
  loadPro();
  std::optional<FolderLock> held;
  if (what == "hold") {
    auto lock = FolderLock::acquire(pathString(toPath(settingsPath()).parent_path()), std::chrono::seconds(20));
    if (!lock) return 4;
    held.emplace(std::move(*lock));
  }
  std::string input;
  if (what == "draft") {
    textHooks().inputText = [&] { return input; };
    textHooks().setInput = [&](std::string_view t) { input = windowLineEnds(t); };
    restoreDraft();
  }
  const auto type = [&] {
    textHooks().setInput(name);
    scheduleText();
  };
  if (what == "draft" && name != "-" && count == 0) type();
  if (argc == 6) {
    if (!writeFile(argv[4], "ready") || !waitForFile(argv[5])) {
      std::fprintf(stderr, "no go\n");
      return 3;
    }
  }
  if (what == "hold") return 0;
  if (what == "draft") {
    if (name != "-" && count == 1) type();
    saveDraft();  // the close
    return textStatus.starts_with(textStatusDraftFailed) ? 1 : 0;
  }
  std::string failed;
  settingsHooks().historyNotSaved = [&](const Error& e) { failed = e.message(); };
  for (int i = 0; i < count; ++i) {
    const std::string n = name + std::to_string(i);
    Status saved;
    if (what == "rule") {
      proSettings.Rules.push_back({n, "К" + n, "Joy"});
      saved = savePro();
    } else if (what == "history") {
      addHistory(pathString(toPath(userTempDir()) / (n + ".docx")), "Ochilgan");
      if (!failed.empty()) saved = fail(failed);
    } else if (what == "switch") {
      proSettings.ProtectCaps = !proSettings.ProtectCaps;
      saved = savePro();
    } else if (what == "general") {
      appSettings.AutoSave = !appSettings.AutoSave;
      saved = saveSettings();
    } else {
      return 2;
    }
    if (!saved) {
      std::fprintf(stderr, "save %d failed: %s\n", i, saved.error().message().c_str());
      return 1;
    }
  }
  return 0;
}
