// Costs of the platform calls that run once or more per word of a query:
// code page conversion, case mapping, UTF-8 at the boundary, the word
// check's regular expressions and a shared store load under readers.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/regex.h"
#include "platform/shared_store.h"
#include "platform/text.h"
#include "platform/word_list_text.h"

namespace {

std::vector<std::u16string> words() {
  static const std::vector<std::u16string> list = [] {
    std::vector<std::u16string> out;
    std::ifstream in("/usr/share/dict/american-english");
    std::string line;
    while (std::getline(in, line) && out.size() < 20000) out.push_back(qm::text::fromUtf8(line));
    if (out.empty())
      for (int i = 0; i < 1000; ++i) out.push_back(u"caf\u00e9" + qm::text::decimal(i));
    return out;
  }();
  return list;
}

void BM_CodepageEncodeWord(benchmark::State& state) {
  const auto list = words();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qm::codepage::encode(list[i++ % list.size()]));
  }
}
BENCHMARK(BM_CodepageEncodeWord);

void BM_CodepageToByteFirstLetter(benchmark::State& state) {
  const auto list = words();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& w = list[i++ % list.size()];
    benchmark::DoNotOptimize(qm::codepage::toByte(w.empty() ? u'\0' : w[0]));
  }
}
BENCHMARK(BM_CodepageToByteFirstLetter);

void BM_CodepageDecodeFile(benchmark::State& state) {
  std::string bytes;
  for (const auto& w : words()) bytes += qm::codepage::encode(w) + "\r\n";
  for (auto _ : state) benchmark::DoNotOptimize(qm::codepage::decode(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CodepageDecodeFile);

// A custom word list or banned.txt as read: the UTF-8 test and the line ends
// on top of the decode. Arg 0: Windows-1252 with CR LF; 1: UTF-8 with LF.
// Every word carries an accent, so the UTF-8 test reads the whole file.
void BM_WordListDecodeFile(benchmark::State& state) {
  const bool utf8Lf = state.range(0) == 1;
  std::string bytes;
  for (const auto& w : words()) {
    const std::u16string word = w + u"\u00e9";
    bytes += utf8Lf ? qm::text::toUtf8(word) + "\n" : qm::codepage::encode(word) + "\r\n";
  }
  for (auto _ : state) benchmark::DoNotOptimize(qm::wordlist::decodeFileText(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_WordListDecodeFile)->Arg(0)->Arg(1);

void BM_ToLowerWord(benchmark::State& state) {
  const auto list = words();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(qm::text::toLower(list[i++ % list.size()]));
}
BENCHMARK(BM_ToLowerWord);

void BM_Utf8RoundTripQuery(benchmark::State& state) {
  const std::string query = "teh quick br\xC3\xB6wn fox jumsp over the lazy dgo \xE2\x82\xAC 5";
  for (auto _ : state) benchmark::DoNotOptimize(qm::text::toUtf8(qm::text::fromUtf8(query)));
}
BENCHMARK(BM_Utf8RoundTripQuery);

void BM_RegexEmailTest(benchmark::State& state) {
  static const qm::Regex email(
      u"^[a-zA-Z][\\w\\.-]*[a-zA-Z0-9]@[a-zA-Z0-9][\\w\\.-]*[a-zA-Z0-9]\\.[a-zA-Z][a-zA-Z\\.]*[a-zA-Z]$");
  const auto list = words();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(email.test(list[i++ % list.size()]));
}
BENCHMARK(BM_RegexEmailTest);

void BM_RegexCompile(benchmark::State& state) {
  for (auto _ : state) {
    qm::Regex r(u"<(.|\\n)+?>");
    benchmark::DoNotOptimize(&r);
  }
}
BENCHMARK(BM_RegexCompile);

void BM_SharedStoreLoad(benchmark::State& state) {
  auto& store = qm::SharedStore::instance();
  if (state.thread_index() == 0)
    for (int b = 0; b < 257; ++b)
      store.save(u"ORTHEX_Application", u"ORTHEX.English.WORDS." + qm::text::decimal(b),
                 qm::Variant::fromStrings({u"a", u"b"}));
  int b = state.thread_index();
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.get(u"ORTHEX_Application", u"ORTHEX.English.WORDS." + qm::text::decimal(b++ % 257)));
  }
}
BENCHMARK(BM_SharedStoreLoad)->Threads(1)->Threads(2)->Threads(8);

}  // namespace

BENCHMARK_MAIN();
