#pragma once
// The merge tool's own elements on the PDF page: its hover targets (in hover order) and its
// clicks. The merge grid is not built yet; until it is, the tool has no targets of its own and
// its workspace is an empty card (merge_slot_win.h). Its main button lives in the process panel.
// Replace these two files when the grid comes. UI thread only.
#include <cstdint>
#include <vector>

#include "core/hover_ids.h"

std::vector<HoverTarget> mergeWorkspaceTargets();
// True when the click hit an element of the tool.
bool mergeWorkspaceClickAt(int32_t x, int32_t y);
