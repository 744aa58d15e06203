#include "core/shared/history.h"

#include <filesystem>
#include <utility>

#include "core/base/fs.h"
#include "core/base/strings.h"
#include "core/shared/settings.h"

std::vector<HistoryItem> withHistoryEntry(const std::vector<HistoryItem>& old, HistoryItem item) {
  std::vector<HistoryItem> list;
  list.reserve(std::min(old.size() + 1, historyLimit));
  list.push_back(std::move(item));
  for (const auto& h : old) {
    if (list.size() >= historyLimit) break;
    if (h.Path == list.front().Path && h.Action == list.front().Action) continue;
    list.push_back(h);
  }
  return list;
}

std::string historyTime() {
  return localTimeText("%Y-%m-%d %H:%M");
}

void addHistory(std::string_view path, std::string_view action) {
  if (path.empty()) return;
  std::error_code ec;
  auto abs = std::filesystem::absolute(toPath(path), ec);
  std::string full = ec ? std::string(path) : pathString(abs);
  proSettings.History = withHistoryEntry(proSettings.History, {full, std::string(action), historyTime()});
  proSettings.HistoryRecorded = true;
  // Said once until a save succeeds again: a list of files opened together gives one box.
  static bool told = false;
  if (Status saved = savePro(); saved) {
    told = false;
  } else if (!std::exchange(told, true)) {
    if (const auto& say = settingsHooks().historyNotSaved) say(wrapPrefixed(historyNotSavedText, "", saved.error()));
  }
}
