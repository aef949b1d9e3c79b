// Checking single words against a real English word list, side by side with
// Hunspell and Aspell checking the same words in the same run, and the check
// of very long words shaped to trouble a backtracking regular-expression
// engine (the time must grow linearly with the length).
//
// Words per second are reported as items_per_second.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/orthex_checker.h"
#include "platform/text.h"

#ifdef QM_HAVE_HUNSPELL
#include <hunspell/hunspell.hxx>
#endif
#ifdef QM_HAVE_ASPELL
#include "bench/aspell_speller.h"
#endif

namespace {

using qm::Variant;
using qm::engine::OrthexChecker;

constexpr char kWordList[] = "/usr/share/dict/american-english";

std::vector<std::string> readWordList() {
  std::vector<std::string> words;
  std::ifstream in(kWordList);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) words.push_back(line);
  }
  return words;
}

// A fixed sample: every 50th word of the list as it stands, and a misspelt
// form of every 50th word (two letters swapped or one dropped), half and half.
struct Sample {
  std::vector<std::string> utf8;
  std::vector<std::u16string> utf16;
};

const Sample& sample() {
  static const Sample words = [] {
    Sample s;
    const std::vector<std::string> list = readWordList();
    for (std::size_t i = 0; i < list.size(); i += 50) {
      const std::string& word = list[i];
      s.utf8.push_back(word);
      std::string typo = word;
      if (typo.size() > 3 && (i / 50) % 2 == 0) {
        std::swap(typo[1], typo[2]);
      } else if (typo.size() > 1) {
        typo.erase(typo.size() / 2, 1);
      }
      s.utf8.push_back(typo);
    }
    for (const auto& w : s.utf8) s.utf16.push_back(qm::text::fromUtf8(w));
    return s;
  }();
  return words;
}

// The word list as a dictionary of this process, built once.
const std::u16string& dictionaryId() {
  static const std::u16string id = [] {
    std::vector<std::u16string> words;
    for (const auto& w : readWordList()) words.push_back(qm::text::fromUtf8(w));
    OrthexChecker builder;
    builder.LoadDictArrayCustom_From_Array(Variant(u"BENCH_AMERICAN_ENGLISH"), Variant::fromStrings(std::move(words)),
                                           Variant(true));
    return builder.arrDictionaryList.back();
  }();
  return id;
}

void BM_Querymend_Check(benchmark::State& state) {
  const auto& words = sample().utf16;
  OrthexChecker engine;
  engine.arrDictionaryList.push_back(dictionaryId());
  engine.ignoreCaseMistakes(Variant(state.range(0) != 0));
  std::size_t accepted = 0;
  for (auto _ : state) {
    for (const auto& word : words) accepted += engine.SpellCheck(word);
  }
  benchmark::DoNotOptimize(accepted);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
  state.counters["accepted_share"] =
      static_cast<double>(accepted) / static_cast<double>(state.iterations() * words.size());
}
BENCHMARK(BM_Querymend_Check)->ArgName("ignoreCaseMistakes")->Arg(0)->Arg(1);

// One engine per request of ten words: includes reading buckets from the store.
void BM_Querymend_CheckPerRequest(benchmark::State& state) {
  const auto& words = sample().utf16;
  dictionaryId();
  std::size_t next = 0;
  for (auto _ : state) {
    OrthexChecker engine;
    engine.arrDictionaryList.push_back(dictionaryId());
    for (int i = 0; i < 10; ++i) benchmark::DoNotOptimize(engine.SpellCheck(words[next++ % words.size()]));
  }
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_Querymend_CheckPerRequest);

#ifdef QM_HAVE_HUNSPELL
void BM_Hunspell_Check(benchmark::State& state) {
  const auto& words = sample().utf8;
  Hunspell hunspell("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic");
  std::size_t accepted = 0;
  for (auto _ : state) {
    for (const auto& word : words) accepted += hunspell.spell(word);
  }
  benchmark::DoNotOptimize(accepted);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
  state.counters["accepted_share"] =
      static_cast<double>(accepted) / static_cast<double>(state.iterations() * words.size());
}
BENCHMARK(BM_Hunspell_Check);
#endif

#ifdef QM_HAVE_ASPELL
void BM_Aspell_Check(benchmark::State& state) {
  const auto& words = sample().utf8;
  std::string error;
  const qm::bench::AspellSpellerPtr owned = qm::bench::openAspell({{"lang", "en_US"}, {"encoding", "utf-8"}}, &error);
  if (!owned) {
    state.SkipWithError(error.c_str());
    return;
  }
  AspellSpeller* speller = owned.get();
  std::size_t accepted = 0;
  for (auto _ : state) {
    for (const auto& word : words) {
      accepted += aspell_speller_check(speller, word.data(), static_cast<int>(word.size())) == 1;
    }
  }
  benchmark::DoNotOptimize(accepted);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
  state.counters["accepted_share"] =
      static_cast<double>(accepted) / static_cast<double>(state.iterations() * words.size());
}
BENCHMARK(BM_Aspell_Check);
#endif

// Words that make a backtracking engine try many ways of matching: they pass
// every cheap precondition, so the regular expressions really run.
std::u16string adversarialWord(int shape, std::size_t length) {
  // Built by appending pieces: GCC 12 at -O3 warns falsely about chains of
  // operator+ over long strings.
  std::u16string word;
  const auto add = [&](std::u16string_view piece) { word.append(piece); };
  const auto repeat = [&](char16_t c) { word.append(length, c); };
  switch (shape) {
    case 0:  // an e-mail that fails only at its end
      add(u"a"), repeat(u'a'), add(u"@a"), repeat(u'.'), add(u"a");
      break;
    case 1:  // an e-mail with ambiguous runs on both sides of "@"
      add(u"a"), repeat(u'-'), add(u"a@a"), repeat(u'-'), add(u".a"), repeat(u'.'), add(u"!a");
      break;
    case 2:  // many tag openings, one close at the end
      repeat(u'<'), add(u">");
      break;
    default:  // a tag that never closes
      add(u"<"), repeat(u'a');
  }
  return word;
}

void BM_Querymend_AdversarialWord(benchmark::State& state, int shape) {
  const std::u16string word = adversarialWord(shape, static_cast<std::size_t>(state.range(0)));
  OrthexChecker engine;
  engine.IgnoreWebAddresses(Variant(false));
  engine.arrDictionaryList.push_back(dictionaryId());
  for (auto _ : state) benchmark::DoNotOptimize(engine.SpellCheck(word));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * word.size() * sizeof(char16_t)));
  state.SetComplexityN(state.range(0));
}
// Every shape at the same lengths, so that one fit tells linear time.
void adversarialLengths(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
}
BENCHMARK_CAPTURE(BM_Querymend_AdversarialWord, email_fails_at_end, 0)->Apply(adversarialLengths);
BENCHMARK_CAPTURE(BM_Querymend_AdversarialWord, email_ambiguous_runs, 1)->Apply(adversarialLengths);
BENCHMARK_CAPTURE(BM_Querymend_AdversarialWord, many_tag_openings, 2)->Apply(adversarialLengths);
BENCHMARK_CAPTURE(BM_Querymend_AdversarialWord, unclosed_tag, 3)->Apply(adversarialLengths);

}  // namespace

BENCHMARK_MAIN();
