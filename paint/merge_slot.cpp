/*
 * Placeholder merge elements: no hover targets, and every click reports a miss.
 */
#include "paint/merge_slot.h"

std::vector<HoverTarget> mergeWorkspaceTargets() { return {}; }

bool mergeWorkspaceClickAt(int32_t, int32_t) { return false; }
