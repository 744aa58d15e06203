// Invariants of the transliterator on any bytes: no crash, one entry per code point, the entries
// joined equal smartText, the compact form gives the same entries, and the output is valid
// UTF-8. The first byte picks the direction and the switches; the first two words of the text
// also become dictionary rules, so rules fire, and a flag adds forty more for a larger dictionary.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base/utf.h"
#include "text/engine/smart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  SmartOptions o;
  o.ProtectLinks = flags & 1;
  o.ProtectCaps = flags & 2;
  Direction dir = (flags & 4) ? Direction::CyrToLat : Direction::LatToCyr;
  o.Rules = {{"O‘zbekiston", "Ўзбекистон", ""}, {"BMT", "БМТ", ""}, {"AI", "СИ", ""}, {"", "", ""}};
  size_t sp = text.find(' ');
  if (sp != std::string_view::npos && sp > 0) {
    std::string first(text.substr(0, sp));
    size_t sp2 = text.find(' ', sp + 1);
    std::string second(text.substr(sp + 1, sp2 == std::string_view::npos ? 8 : sp2 - sp - 1));
    o.Rules.push_back({first, second, ""});
    o.Rules.push_back({first + " " + second, "x", ""});
  }
  if (flags & 8) {
    // Enough rules for the prefilter and the first-word table to be used.
    for (int k = 0; k < 40; ++k) o.Rules.push_back({"q" + std::to_string(k), "к" + std::to_string(k), ""});
  }
  std::string out = smartText(text, dir, o);
  SmartChunkList chunks = smartChunks(text, dir, o);
  if (chunks.size() != smartPositionCount(text)) std::abort();
  if (chunks.Text != out) std::abort();
  std::string joined;
  for (size_t k = 0; k < chunks.size(); ++k) joined += chunks[k];
  if (joined != out) std::abort();
  if (!isValidUTF8(out)) std::abort();
  SmartCompactChunks compact = smartCompactChunks(text, dir, o);
  if (compact.Text != out || compact.size() != chunks.size()) std::abort();
  SmartEntryCursor cursor(compact);
  for (size_t k = 0; k < chunks.size(); ++k) {
    if (cursor.skip(1) != chunks.Ends[k]) std::abort();
  }
  return 0;
}
