// Building a dictionary from a real 100,000-word list, and loading a language
// file of that size into the store. Hunspell loading its English dictionary
// is measured beside it for scale.
//
// The word list is Debian's wamerican (/usr/share/dict/american-english).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/orthex_checker.h"
#include "platform/codepage.h"
#include "platform/text.h"

#ifdef QM_HAVE_HUNSPELL
#include <hunspell/hunspell.hxx>
#endif

namespace {

using qm::Variant;
using qm::engine::OrthexChecker;
namespace stdfs = std::filesystem;

constexpr std::size_t kWords = 100000;
const char* const kWordList = "/usr/share/dict/american-english";

std::vector<std::u16string> realWords() {
  std::vector<std::u16string> words;
  std::ifstream in(kWordList);
  std::string line;
  while (words.size() < kWords && std::getline(in, line)) words.push_back(qm::text::fromUtf8(line));
  return words;
}

// A folder holding the list as a CRLF word-list file and as a language file.
struct Fixture {
  stdfs::path dir = stdfs::temp_directory_path() / "qm_dictionary_bench";
  std::vector<std::u16string> words = realWords();
  Variant array = Variant::fromStrings(words);

  Fixture() {
    stdfs::create_directories(dir);
    const std::u16string list = qm::text::join(words, u"\r\n");
    std::ofstream(dir / "words.txt", std::ios::binary) << qm::codepage::encode(list);
    OrthexChecker engine;
    const Variant built = engine.Build_dictionary(array, 500000, true);
    std::ofstream(dir / "bench.dic", std::ios::binary) << qm::codepage::encode(built.string());
  }
  ~Fixture() { stdfs::remove_all(dir); }
  std::u16string folder() const { return qm::text::fromUtf8(dir.string() + "/"); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_BuildFromArray(benchmark::State& state) {
  Fixture& f = fixture();
  OrthexChecker engine;
  for (auto _ : state) benchmark::DoNotOptimize(engine.Build_dictionary(f.array, 500000, true));
  state.counters["words"] = static_cast<double>(f.words.size());
}
BENCHMARK(BM_BuildFromArray)->Unit(benchmark::kMillisecond);

void BM_BuildFromFile(benchmark::State& state) {
  Fixture& f = fixture();
  OrthexChecker engine;
  engine.DictionaryPath(Variant(f.folder()));
  for (auto _ : state) benchmark::DoNotOptimize(engine.Build_dictionary(Variant(u"words.txt"), 500000, false));
}
BENCHMARK(BM_BuildFromFile)->Unit(benchmark::kMillisecond);

// Read, decode, cut and store every bucket of a 100,000-word ".dic": what the
// first request that selects a language pays.
void BM_LoadLanguageDictionary(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    OrthexChecker::SharedProperySave(qm::engine::kGroup, u"ORTHEX.bench.LOADED", false);
    OrthexChecker engine;
    engine.DictionaryPath(Variant(f.folder()));
    state.ResumeTiming();
    benchmark::DoNotOptimize(engine.LoadLanguageDictionary(u"bench"));
  }
  state.counters["bytes"] = static_cast<double>(stdfs::file_size(f.dir / "bench.dic"));
}
BENCHMARK(BM_LoadLanguageDictionary)->Unit(benchmark::kMillisecond);

// The language file shipped in Dictionaries/ (104,334 words and a ranked
// section), when it is there.
void BM_LoadBundledEnglish(benchmark::State& state) {
  const std::u16string folder = qm::text::fromUtf8(QM_SOURCE_DIR "Dictionaries/");
  if (!OrthexChecker::FileExists(folder + u"english.dic")) {
    state.SkipWithError("Dictionaries/english.dic is not there");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    OrthexChecker::SharedProperySave(qm::engine::kGroup, u"ORTHEX.english.LOADED", false);
    OrthexChecker engine;
    engine.DictionaryPath(Variant(folder));
    state.ResumeTiming();
    benchmark::DoNotOptimize(engine.LoadLanguageDictionary(u"english"));
  }
}
BENCHMARK(BM_LoadBundledEnglish)->Unit(benchmark::kMillisecond);

// Every later request: the flag is set, so selecting costs one store read.
void BM_SelectLoadedLanguage(benchmark::State& state) {
  Fixture& f = fixture();
  OrthexChecker engine;
  engine.DictionaryPath(Variant(f.folder()));
  engine.LoadLanguageDictionary(u"bench");
  for (auto _ : state) {
    engine.arrDictionaryList.clear();
    benchmark::DoNotOptimize(engine.AddDictionary(u"bench"));
  }
}
BENCHMARK(BM_SelectLoadedLanguage);

#ifdef QM_HAVE_HUNSPELL
void BM_HunspellLoadEnglish(benchmark::State& state) {
  for (auto _ : state) {
    Hunspell speller("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic");
    benchmark::DoNotOptimize(&speller);
  }
}
BENCHMARK(BM_HunspellLoadEnglish)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
