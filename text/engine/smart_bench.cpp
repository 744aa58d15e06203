// Throughput of the transliterator on generated Uzbek text (bytes of UTF-8 input per second),
// in both directions, with 0, 7 (the defaults), 1,000 and 10,000 dictionary rules, on plain and
// link-dense text. The counter PeakExtra is the peak of heap bytes allocated during one call,
// divided by input + output bytes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "text/engine/smart.h"

namespace {

// Heap accounting for PeakExtra; counts only while a measured call runs.
std::atomic<bool> tracking{false};
std::atomic<long long> liveBytes{0}, peakBytes{0};

void noteAlloc(size_t n) {
  if (!tracking.load(std::memory_order_relaxed)) return;
  long long now = liveBytes.fetch_add(static_cast<long long>(n)) + static_cast<long long>(n);
  long long p = peakBytes.load();
  while (now > p && !peakBytes.compare_exchange_weak(p, now)) {
  }
}

}  // namespace

// These replacements pair malloc and free around a size header; GCC's checks of new and delete
// pairs look through them and warn where nothing is wrong.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#pragma GCC diagnostic ignored "-Warray-bounds"

void* operator new(size_t n) {
  // The size is kept in front of the block so that delete can subtract it.
  void* p = std::malloc(n + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<size_t*>(p) = n;
  noteAlloc(n);
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* base = static_cast<char*>(p) - 16;
  if (tracking.load(std::memory_order_relaxed)) liveBytes.fetch_sub(static_cast<long long>(*reinterpret_cast<size_t*>(base)));
  std::free(base);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

const char* const kSyllables[] = {"sha", "har", "tosh", "kent", "o'z", "bek", "ki", "ta", "b", "lar", "ni",
                                  "da", "g'a", "la", "ba", "yo", "z", "ch", "ya", "qo", "ye", "r", "ma'", "no",
                                  "ish", "mak", "dir", "u", "cho", "vil", "xo", "ja", "e", "sa", "lom", "yu"};
const char* const kJoins[] = {" ", " ", " ", " ", " ", " ", ", ", ". ", " - ", "\n"};

std::string word(std::mt19937& rng) {
  std::string w;
  int n = 1 + static_cast<int>(rng() % 3);
  for (int k = 0; k < n; ++k) w += kSyllables[rng() % std::size(kSyllables)];
  return w;
}

// Latin Uzbek prose: lower-case words, capitalised ones, a few abbreviations, numbers, the
// default rules' names; link-dense text has an address every third word.
std::string latinText(size_t bytes, bool links) {
  std::mt19937 rng(7);
  std::string s;
  s.reserve(bytes + 64);
  while (s.size() < bytes) {
    unsigned r = rng() % 100;
    if (links && r % 3 == 0) {
      s += (r & 1) ? "https://www." + word(rng) + ".uz/" + word(rng) : word(rng) + "@mail.uz";
    } else if (r < 8) {
      std::string w = word(rng);
      w[0] = static_cast<char>(w[0] - 32 * (w[0] >= 'a' && w[0] <= 'z'));
      s += w;
    } else if (r < 10) {
      s += (r & 1) ? "AQSH" : "BMT";
    } else if (r < 12) {
      s += (r & 1) ? "O‘zbekiston" : "Tovmir";
    } else if (r < 14) {
      s += std::to_string(rng() % 2000);
    } else {
      s += word(rng);
    }
    s += kJoins[rng() % std::size(kJoins)];
  }
  s.resize(bytes);
  while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
  if (!s.empty() && static_cast<unsigned char>(s.back()) >= 0xC0) s.pop_back();
  return s;
}

std::string cyrillicText(size_t bytes, bool links) {
  SmartOptions o;
  std::string s = smartText(latinText(bytes * 3 / 5 + 1024, links), Direction::LatToCyr, o);
  while (s.size() < bytes) s += s;
  s.resize(bytes);
  while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
  if (!s.empty() && static_cast<unsigned char>(s.back()) >= 0xC0) s.pop_back();
  return s;
}

const std::string& text(size_t mib, bool cyr, bool links) {
  static std::map<std::tuple<size_t, bool, bool>, std::string> cache;
  auto key = std::make_tuple(mib, cyr, links);
  auto it = cache.find(key);
  if (it == cache.end())
    it = cache.emplace(key, cyr ? cyrillicText(mib << 20, links) : latinText(mib << 20, links)).first;
  return it->second;
}

// dense: names built from the text's own syllables, so that many share prefixes with its words
// and about one word in five is one of them; else surnames ("...ov") that share the prefixes
// but hardly ever make a whole word of the text, as a user's dictionary does.
std::vector<Exception> rules(size_t count, bool dense) {
  std::vector<Exception> r = {{"Tovmir", "Товмир", "Ism-familiya"},       {"Zarvon", "Зарвон", "Ism-familiya"},
                              {"Chorvil", "Чорвил", "Ism-familiya"},      {"Bahrivon", "Баҳривон", "Ism-familiya"},
                              {"O‘zbekiston", "Ўзбекистон", "Tashkilot / joy"}, {"BMT", "БМТ", "Qisqartma"},
                              {"AI", "СИ", "Qisqartma"}};
  if (count <= 7) {
    r.resize(count);
    return r;
  }
  std::mt19937 rng(11);
  SmartOptions plain;
  plain.ProtectCaps = false;
  while (r.size() < count) {
    std::string w = word(rng) + word(rng) + (dense ? "" : "ov");
    if (rng() % 4 == 0) w += " " + word(rng);
    r.push_back({w, smartText(w, Direction::LatToCyr, plain), "Istisno"});
  }
  return r;
}

// Arguments: MiB of input, number of rules, direction (0 lattocyr, 1 cyrtolat), link-dense, chunks,
// and whether the rules are the dense kind (see rules).
void BM_smart(benchmark::State& state) {
  size_t mib = static_cast<size_t>(state.range(0));
  bool cyr = state.range(2) != 0, links = state.range(3) != 0, chunks = state.range(4) != 0;
  const std::string& in = text(mib, cyr, links);
  SmartOptions o;
  o.Rules = rules(static_cast<size_t>(state.range(1)), state.range(5) != 0);
  Direction dir = cyr ? Direction::CyrToLat : Direction::LatToCyr;
  size_t outBytes = 0;
  long long peak = 0;
  for (auto _ : state) {
    liveBytes = 0;
    peakBytes = 0;
    tracking = true;
    if (chunks) {
      SmartChunkList c = smartChunks(in, dir, o);
      outBytes = c.Text.size();
      benchmark::DoNotOptimize(c.Text.data());
    } else {
      std::string out = smartText(in, dir, o);
      outBytes = out.size();
      benchmark::DoNotOptimize(out.data());
    }
    tracking = false;
    peak = std::max(peak, peakBytes.load());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
  // The result itself counts as output, not as extra memory.
  state.counters["PeakExtra"] =
      static_cast<double>(peak - static_cast<long long>(outBytes)) / static_cast<double>(in.size() + outBytes);
}

void args(benchmark::internal::Benchmark* b) {
  for (int cyr : {0, 1}) {
    for (int r : {0, 7, 1000, 10000}) b->Args({4, r, cyr, 0, 0, 1});
    b->Args({4, 10000, cyr, 0, 0, 0});
    b->Args({4, 7, cyr, 1, 0, 1});
    b->Args({4, 7, cyr, 0, 1, 1});
    b->Args({50, 7, cyr, 0, 0, 1});
    b->Args({50, 10000, cyr, 0, 0, 1});
    b->Args({50, 10000, cyr, 0, 0, 0});
    b->Args({50, 7, cyr, 0, 1, 1});
  }
  b->Args({0, 10000, 0, 0, 0, 1});  // the same dictionary again: its index is kept between calls
  b->ArgNames({"MiB", "rules", "cyr", "links", "chunks", "dense"})->Unit(benchmark::kMillisecond)->MinTime(0.3);
}

BENCHMARK(BM_smart)->Apply(args);

// The worst case of a long rule: at every word start of 1 MiB of "ta ta ..." the rule
// "ta ta ... ta x" of the given number of code points is followed up to its last word, and never
// matches. A rule's spellings may hold 100 code points (exceptionMaxLength); the longer ones show
// what a rule of 1,000 and 5,000 words cost when any length came in.
void BM_smartLongRule(benchmark::State& state) {
  static const std::string in = [] {
    std::string s;
    while (s.size() < 1u << 20) s += "ta ";
    return s;
  }();
  const size_t length = static_cast<size_t>(state.range(0));
  std::string latin;
  while (latin.size() + 4 < length) latin += "ta ";
  latin += std::string(length - latin.size(), 'x');
  SmartOptions o;
  o.Rules = {{latin, "та", ""}};
  for (auto _ : state) benchmark::DoNotOptimize(smartText(in, Direction::LatToCyr, o));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}

BENCHMARK(BM_smartLongRule)->ArgName("code_points")->Arg(100)->Arg(3000)->Arg(15000)->Unit(benchmark::kMillisecond);

}  // namespace
