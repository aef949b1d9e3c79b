// A whole request as a page makes it: create the component (which selects
// every installed language and reads "banned.txt"), correct a three-word query
// with one misspelling, release the component. The dictionaries are parsed
// once, before timing starts, as they are once per process in production.
//
// Dictionary: the bundled Dictionaries/english.dic; when it is missing, one is
// built from /usr/share/dict/american-english into a temporary folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "component/querymend.h"
#include "engine/orthex_checker.h"
#include "platform/codepage.h"
#include "platform/text.h"

#ifdef QM_HAVE_HUNSPELL
#include <hunspell/hunspell.hxx>
#endif
#ifdef QM_HAVE_ASPELL
#include "bench/aspell_speller.h"
#endif

namespace {

namespace fsys = std::filesystem;

constexpr char kQuery[] = "teh black cat";

std::string buildFallbackFolder() {
  const fsys::path folder = fsys::temp_directory_path() / "querymend_request_bench";
  fsys::create_directories(folder);
  const fsys::path dic = folder / "english.dic";
  if (!fsys::exists(dic)) {
    std::ifstream in("/usr/share/dict/american-english");
    std::vector<std::u16string> words;
    for (std::string line; std::getline(in, line);) words.push_back(qm::text::fromUtf8(line));
    qm::engine::OrthexChecker builder;
    const qm::Variant text = builder.Build_dictionary(qm::Variant::fromStrings(std::move(words)), 500000, true);
    std::ofstream out(dic, std::ios::binary);
    out << qm::codepage::encode(text.toText());
  }
  return folder.string() + "/";
}

const std::string& dictionaryFolder() {
  static const std::string folder = [] {
    const fsys::path bundled = fsys::path(QM_SOURCE_DIR) / "Dictionaries";
    if (fsys::exists(bundled / "english.dic")) return bundled.string() + "/";
    std::cerr << "request_bench: no bundled english.dic, building one from american-english\n";
    return buildFallbackFolder();
  }();
  return folder;
}

void warmUp() {
  static const bool done = [] {
    qm::Querymend q{qm::Variant(dictionaryFolder())};
    q.getSuggestionString(kQuery);
    return true;
  }();
  (void)done;
}

void BM_RequestSuggestionString(benchmark::State& state) {
  warmUp();
  const qm::Variant folder(dictionaryFolder());
  for (auto _ : state) {
    qm::Querymend q{folder};
    benchmark::DoNotOptimize(q.getSuggestionString(kQuery));
  }
}
BENCHMARK(BM_RequestSuggestionString)->Unit(benchmark::kMicrosecond);

// The same request in the best mode; the candidate index is built before
// timing, once per process.
void BM_RequestSuggestionStringBest(benchmark::State& state) {
  static const bool built = [] {
    qm::Querymend q{qm::Variant(dictionaryFolder())};
    q.setMode(qm::Variant(u"best"));
    q.getSuggestionString(kQuery);
    return true;
  }();
  (void)built;
  const qm::Variant folder(dictionaryFolder());
  for (auto _ : state) {
    qm::Querymend q{folder};
    q.setMode(qm::Variant(u"best"));
    benchmark::DoNotOptimize(q.getSuggestionString(kQuery));
  }
}
BENCHMARK(BM_RequestSuggestionStringBest)->Unit(benchmark::kMicrosecond);

void BM_RequestSuggestionArray(benchmark::State& state) {
  warmUp();
  const qm::Variant folder(dictionaryFolder());
  for (auto _ : state) {
    qm::Querymend q{folder};
    benchmark::DoNotOptimize(q.getSuggestionArray(kQuery, static_cast<int>(state.range(0))));
  }
}
BENCHMARK(BM_RequestSuggestionArray)->Arg(3)->Arg(1025)->Unit(benchmark::kMicrosecond);

// The component alone: creation and release, no query.
void BM_CreateAndRelease(benchmark::State& state) {
  warmUp();
  const qm::Variant folder(dictionaryFolder());
  for (auto _ : state) {
    qm::Querymend q{folder};
    benchmark::DoNotOptimize(&q);
  }
}
BENCHMARK(BM_CreateAndRelease)->Unit(benchmark::kMicrosecond);

// Concurrent requests against the shared store.
void BM_RequestThreads(benchmark::State& state) {
  warmUp();
  const qm::Variant folder(dictionaryFolder());
  for (auto _ : state) {
    qm::Querymend q{folder};
    benchmark::DoNotOptimize(q.getSuggestionString(kQuery));
  }
}
BENCHMARK(BM_RequestThreads)->Threads(2)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);

#ifdef QM_HAVE_HUNSPELL
// For scale: a general spell-checker checking the same three words and
// suggesting for the misspelt one, with its dictionary already loaded.
void BM_HunspellSameWork(benchmark::State& state) {
  static Hunspell hs("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic");
  for (auto _ : state) {
    for (const char* w : {"teh", "black", "cat"}) {
      if (!hs.spell(std::string(w))) benchmark::DoNotOptimize(hs.suggest(std::string(w)));
    }
  }
}
BENCHMARK(BM_HunspellSameWork)->Unit(benchmark::kMicrosecond);
#endif

#ifdef QM_HAVE_ASPELL
void BM_AspellSameWork(benchmark::State& state) {
  std::string error;
  static const qm::bench::AspellSpellerPtr speller =
      qm::bench::openAspell({{"lang", "en_US"}, {"sug-mode", "normal"}}, &error);
  if (!speller) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    for (const char* w : {"teh", "black", "cat"}) {
      const int n = static_cast<int>(std::char_traits<char>::length(w));
      if (aspell_speller_check(speller.get(), w, n) == 1) continue;
      const AspellWordList* list = aspell_speller_suggest(speller.get(), w, n);
      AspellStringEnumeration* e = aspell_word_list_elements(list);
      while (const char* s = aspell_string_enumeration_next(e)) benchmark::DoNotOptimize(s);
      delete_aspell_string_enumeration(e);
    }
  }
}
BENCHMARK(BM_AspellSameWork)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
