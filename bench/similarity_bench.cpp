// Throughput of the per-word hot paths: the phonetic key (run for every word
// of a list at build time and for each misspelt word) and the similarity
// score (run for every candidate of every misspelt word).

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/orthex_checker.h"
#include "platform/codepage.h"
#include "platform/text.h"

namespace {

using qm::engine::OrthexChecker;

// The system word list when installed (Windows-1252 is close enough to its
// encoding for a throughput figure), else a small built-in sample.
const std::vector<std::u16string>& words() {
  static const std::vector<std::u16string> list = [] {
    std::vector<std::u16string> out;
    std::ifstream in("/usr/share/dict/american-english");
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) out.push_back(qm::text::fromUtf8(line));
    }
    if (out.empty()) {
      for (const char16_t* w : {u"knight", u"phone", u"school", u"Thomas", u"church", u"xavier", u"neighbor",
                                u"acceptance", u"Muñoz", u"straße", u"international", u"spelling"}) {
        out.emplace_back(w);
      }
    }
    return out;
  }();
  return list;
}

void BM_PhoneticKey(benchmark::State& state) {
  const auto& list = words();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OrthexChecker::PhoneticKey(list[i]));
    if (++i == list.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhoneticKey);

// Candidates next to each other in a sorted list are typical near-misses.
void BM_ScoreCandidate(benchmark::State& state) {
  const auto& list = words();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OrthexChecker::scoreCandidate(list[i], list[i + 1]));
    if (++i + 1 >= list.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScoreCandidate);

void BM_EditDistance(benchmark::State& state) {
  const auto& list = words();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OrthexChecker::editDistance(list[i], list[i + 1]));
    if (++i + 1 >= list.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditDistance);

}  // namespace

BENCHMARK_MAIN();
