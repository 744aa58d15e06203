#pragma once
// The history of opened and saved files, kept in professional.json (ProSettings::History):
// newest first, one entry per path and action, at most 200 entries after each recording.
#include <string>
#include <string_view>
#include <vector>

#include "core/shared/settings.h"  // HistoryItem, proSettings

inline constexpr size_t historyLimit = 200;

// The list after recording item: item first, then the old entries in order without those of the
// same Path and Action (byte for byte), cut to historyLimit. Older lists longer than the limit
// are kept as they are until this runs.
std::vector<HistoryItem> withHistoryEntry(const std::vector<HistoryItem>& old, HistoryItem item);

// The current local time in the form of HistoryItem::At.
std::string historyTime();

// Records path (made absolute) with action at the current time into proSettings and saves
// professional.json; a failed save is told through settingsHooks().historyNotSaved ("Tarix
// saqlanmadi: " and why), once until a save succeeds again. An empty path records nothing and
// writes nothing.
void addHistory(std::string_view path, std::string_view action);
// Records each path in turn (the last one first in the list) with one save: a drop of many files
// writes professional.json once.
void addHistory(const std::vector<std::string>& paths, std::string_view action);
