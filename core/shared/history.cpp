/*
 * Keeps the file history in proSettings.History: withHistoryEntry builds the new list with the
 * item first, and addHistory stamps every non-empty path, made absolute, with one shared time,
 * folds it in and then saves once.
 */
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
    // The limit is checked before the duplicate test, so the result never passes historyLimit even
    // when old is longer: 250 old entries give 200.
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
  addHistory(std::vector<std::string>{std::string(path)}, action);
}

void addHistory(const std::vector<std::string>& paths, std::string_view action) {
  const std::string at = historyTime();
  bool recorded = false;
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    std::error_code ec;
    auto abs = std::filesystem::absolute(toPath(path), ec);
    // When absolute fails, the path is kept as given.
    std::string full = ec ? path : pathString(abs);
    proSettings.History = withHistoryEntry(proSettings.History, {full, std::string(action), at});
    recorded = true;
  }
  if (!recorded) return;
  proSettings.HistoryRecorded = true;
  // Said once until a save succeeds again: a list of files opened together gives one box.
  static bool told = false;
  if (Status saved = savePro(); saved) {
    told = false;
  } else if (!std::exchange(told, true)) {
    if (const auto& say = settingsHooks().historyNotSaved) say(wrapPrefixed(historyNotSavedText, "", saved.error()));
  }
}
