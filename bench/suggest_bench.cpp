// Suggestion latency for real misspellings against a real English dictionary
// with a ranked section, side by side with Hunspell's and GNU Aspell's
// suggestion calls on the same words.
//
// Dictionary: Dictionaries/english.dic of the source tree when present;
// otherwise one is built from the system word list
// (/usr/share/dict/american-english) with a ranked section that orders the
// words by how often they occur in the English text under /usr/share/doc and
// /usr/share/common-licenses (words never seen follow in list order).
//
// Each benchmark reports, besides the time per pass over all words, the
// median and 90th percentile latency of one word (counters median_us, p90_us),
// measured as CPU time of the benchmark thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/best/best_corrector.h"
#include "engine/best/candidate_index.h"
#include "engine/best/dictionary_source.h"
#include "engine/check/ranked_index.h"
#include "engine/orthex_checker.h"
#include "platform/shared_store.h"
#include "platform/text.h"

#ifdef QM_HAVE_HUNSPELL
#include <hunspell/hunspell.hxx>
#endif
#ifdef QM_HAVE_ASPELL
#include "bench/aspell_speller.h"
#endif

namespace {

namespace fs = std::filesystem;
using qm::engine::OrthexChecker;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> misspellings() {
  std::vector<std::string> words;
  std::istringstream in(readFile(QM_SOURCE_DIR "tests/data/suggestions/misspellings.txt"));
  for (std::string w; std::getline(in, w);)
    if (!w.empty()) words.push_back(w);
  return words;
}

// Word counts over local English prose, lower-cased.
std::unordered_map<std::string, long> corpusCounts() {
  std::unordered_map<std::string, long> counts;
  std::size_t budget = 40u << 20;
  for (const char* root : {"/usr/share/common-licenses", "/usr/share/doc"}) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file(ec) || it->path().extension() == ".gz" || budget == 0) continue;
      const std::string body = readFile(it->path());
      budget -= std::min(budget, body.size());
      std::string word;
      for (char c : body + ' ') {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'') {
          word += static_cast<char>(c | 0x20);
        } else if (!word.empty()) {
          ++counts[word];
          word.clear();
        }
      }
    }
  }
  return counts;
}

std::u16string selectDictionary(OrthexChecker& engine) {
  static std::u16string id;
  if (!id.empty()) return id;
  const fs::path bundled = QM_SOURCE_DIR "Dictionaries/english.dic";
  if (fs::exists(bundled)) {
    engine.DictionaryPath(qm::Variant(std::string(QM_SOURCE_DIR "Dictionaries/")));
    engine.AddDictionary(u"english");
    id = u"english";
    std::cerr << "dictionary: " << bundled << "\n";
    return id;
  }

  std::vector<std::u16string> words;
  std::istringstream in(readFile("/usr/share/dict/american-english"));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) words.push_back(qm::text::fromUtf8(line));
  id = u"BENCH_ENGLISH";
  const qm::Variant built = engine.Build_dictionary(qm::Variant::fromStrings(words), 500000, true);
  const auto sections = qm::text::split(built.string(), u"\r\n" + std::u16string(42, u'=') + u"\r\n");
  OrthexChecker::StoreDictionaryIndex(sections.at(0), id + u".WORDS.");
  OrthexChecker::StoreDictionaryIndex(sections.at(1), id + u".PHON.");

  const auto counts = corpusCounts();
  std::vector<std::pair<long, std::size_t>> order;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const auto it = counts.find(qm::text::toUtf8(qm::text::toLower(words[i])));
    order.push_back({it == counts.end() ? 0 : -it->second, i});
  }
  std::stable_sort(order.begin(), order.end());
  std::u16string ranked;
  for (const auto& [count, i] : order) ranked.append(qm::text::toUpper(words[i])).append(u"$");
  qm::SharedStore::instance().save(qm::engine::kGroup, u"ORTHEX." + id + u".RANKED", qm::Variant(ranked));
  std::cerr << "dictionary: built from /usr/share/dict/american-english, " << words.size() << " words, ranked text "
            << ranked.size() << " characters\n";
  return id;
}

void reportLatencies(benchmark::State& state, std::vector<double>& micros, std::size_t words) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p90_us"] = micros[micros.size() * 9 / 10];
  state.counters["words"] = static_cast<double>(words);
}

// CPU time of the calling thread: the machine is shared, and wall time would
// charge other processes' work to whichever engine happened to be running.
double threadMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

template <typename Fn>
double timeMicros(Fn&& fn) {
  const double start = threadMicros();
  fn();
  return threadMicros() - start;
}

// Times one request per misspelt word, as a page makes it: a fresh engine
// selecting dictionary `id`, then suggest(engine, word).
template <typename Suggest>
void timeRequestsPerWord(benchmark::State& state, const std::u16string& id, Suggest&& suggest) {
  std::vector<std::u16string> words;
  for (const auto& w : misspellings()) words.push_back(qm::text::fromUtf8(w));
  std::vector<double> micros;
  std::size_t suggested = 0;
  for (auto _ : state) {
    for (const auto& w : words) {
      micros.push_back(timeMicros([&] {
        OrthexChecker engine;
        engine.arrDictionaryList.push_back(id);
        const auto list = suggest(engine, w);
        suggested += !list.empty();
        benchmark::DoNotOptimize(list);
      }));
    }
  }
  state.counters["with_suggestion"] = static_cast<double>(suggested) / static_cast<double>(state.iterations());
  reportLatencies(state, micros, words.size());
}

void BM_Querymend(benchmark::State& state) {
  OrthexChecker loader;
  const std::u16string id = selectDictionary(loader);
  timeRequestsPerWord(state, id, [](OrthexChecker& engine, const std::u16string& w) { return engine.Suggestions(w); });
}
BENCHMARK(BM_Querymend)->Unit(benchmark::kMillisecond)->Iterations(20);

// The best mode: the corrector looks up the dictionary's shared candidate
// index, which is built once, before timing, as it is once per process.
void BM_QuerymendBest(benchmark::State& state) {
  OrthexChecker loader;
  const std::u16string id = selectDictionary(loader);
  const auto index = qm::best::CandidateIndex::forDictionary(id);
  if (index) state.counters["index_MB"] = static_cast<double>(index->memoryBytes()) / (1 << 20);
  timeRequestsPerWord(state, id, [](OrthexChecker& engine, const std::u16string& w) {
    return qm::best::BestCorrector(engine.correctorInput()).suggest(w);
  });
}
BENCHMARK(BM_QuerymendBest)->Unit(benchmark::kMillisecond)->Iterations(20);

// Building the best mode's candidate index for the dictionary (once per
// process and dictionary version).
void BM_BestIndexBuild(benchmark::State& state) {
  OrthexChecker loader;
  const std::u16string id = selectDictionary(loader);
  const qm::best::DictionaryVersion version = qm::best::currentVersion(id);
  const auto words = qm::best::versionWords(version);
  for (auto _ : state) {
    qm::best::CandidateIndex index(words, qm::best::versionRankedText(version));
    state.counters["index_MB"] = static_cast<double>(index.memoryBytes()) / (1 << 20);
  }
}
BENCHMARK(BM_BestIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(2);

#ifdef QM_HAVE_HUNSPELL
void BM_Hunspell(benchmark::State& state) {
  Hunspell speller("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic");
  const auto words = misspellings();
  std::vector<double> micros;
  for (auto _ : state) {
    for (const auto& w : words) {
      micros.push_back(timeMicros([&] {
        auto list = speller.suggest(w);
        benchmark::DoNotOptimize(list);
      }));
    }
  }
  reportLatencies(state, micros, words.size());
}
BENCHMARK(BM_Hunspell)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

#ifdef QM_HAVE_ASPELL
void BM_Aspell(benchmark::State& state) {
  std::string error;
  const qm::bench::AspellSpellerPtr owned = qm::bench::openAspell({{"lang", "en_US"}, {"sug-mode", "normal"}}, &error);
  if (!owned) {
    state.SkipWithError(error.c_str());
    return;
  }
  AspellSpeller* speller = owned.get();
  const auto words = misspellings();
  std::vector<double> micros;
  for (auto _ : state) {
    for (const auto& w : words) {
      micros.push_back(timeMicros([&] {
        const AspellWordList* list = aspell_speller_suggest(speller, w.c_str(), static_cast<int>(w.size()));
        AspellStringEnumeration* e = aspell_word_list_elements(list);
        std::vector<std::string> out;
        while (const char* s = aspell_string_enumeration_next(e)) out.emplace_back(s);
        delete_aspell_string_enumeration(e);
        benchmark::DoNotOptimize(out);
      }));
    }
  }
  reportLatencies(state, micros, words.size());
}
BENCHMARK(BM_Aspell)->Unit(benchmark::kMillisecond)->Iterations(20);
#endif

// The ranked-list bonus: one lookup in the index against one plain search of
// the ranked text, for a word that is rare or absent (the search runs through
// the whole text, as it does for most candidates).
void BM_RankedLookup(benchmark::State& state) {
  OrthexChecker loader;
  const std::u16string id = selectDictionary(loader);
  const auto index = qm::engine::RankedIndex::forProperty(u"ORTHEX." + id + u".RANKED");
  if (!index) {
    state.SkipWithError("no ranked text");
    return;
  }
  const std::u16string word = u"ZYMURGY";
  const bool plain = state.range(0) == 1;
  for (auto _ : state) {
    std::size_t p;
    if (plain) {
      p = index->text().find(word + u"$");
    } else {
      p = index->firstPosition(word);
    }
    benchmark::DoNotOptimize(p);
  }
  state.SetLabel(plain ? "plain search" : "index");
}
BENCHMARK(BM_RankedLookup)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
