#pragma once
// Web and e-mail addresses in a text, found by `linkPattern` (RE2 syntax, leftmost-first,
// case-insensitive), which is compiled once and shared read-only by every thread.
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace re2 {
class RE2;
}

const re2::RE2& linkPattern();

// True when text holds none of "@", "://" and "www." (any case), so that linkPattern cannot
// match anywhere in it. A cheap test that spares the regex scan of ordinary prose.
bool linkFree(std::string_view text);

// The successive non-overlapping matches of linkPattern in valid UTF-8 text, left to right,
// as half-open ranges of code-point indexes.
std::vector<std::pair<size_t, size_t>> findLinks(std::string_view text);
