// The cost of setting a document's text and reading its tokens, for texts of
// 1 KB to 1 MB. Only the first 15,000 tokens of a text are cut, so past a few
// tens of KB the cost should stop growing with the text: what remains is the
// linear work of decoding entities and placing the placeholders.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "document/orthex_document.h"
#include "engine/orthex_checker.h"
#include "platform/variant.h"

namespace {

using qm::document::OrthexDocument;

std::u16string repeatTo(std::u16string_view piece, std::size_t bytes) {
  std::u16string text;
  const std::size_t units = bytes / sizeof(char16_t);
  text.reserve(units + piece.size());
  while (text.size() < units) text += piece;
  text.resize(units);
  return text;
}

// A query-like mix of everything the cut knows about.
constexpr std::u16string_view kProse =
    u"The quick brown fox, don't jump over http://example.com/a-b?c=d the lazy dog's bowl. "
    u"<b>Fish</b> &amp; chips; e.g. 3.14 or 1,000 well-known john-doe@example.com and/or "
    u"www.example.org/path \u041C\u043E\u0441\u043A\u0432\u0430 \U0001F600 rock'n'roll|\r\n";

void runCut(benchmark::State& state, const std::u16string& text) {
  qm::engine::OrthexChecker engine;
  engine.SafeWords(qm::Variant::fromStrings(std::vector<std::u16string>{u"don'", u"rock'"}));
  OrthexDocument document;
  document.SpellEngine(&engine);
  for (auto _ : state) {
    document.Text(text);
    benchmark::DoNotOptimize(document.Tokens());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(state.range(0)));
  state.counters["tokens"] = static_cast<double>(document.arrTokens.size());
}

void BM_Prose(benchmark::State& state) { runCut(state, repeatTo(kProse, static_cast<std::size_t>(state.range(0)))); }

// Hyphens far from any blank: the remaining text's first "@" and blank are
// asked about at every hyphen.
void BM_HyphensWithoutBlank(benchmark::State& state) {
  runCut(state, repeatTo(u"ab-", static_cast<std::size_t>(state.range(0))) + u" x@y");
}

// Slashes between letters before a far blank: the dots up to it are counted
// at every slash.
void BM_SlashesBeforeFarBlank(benchmark::State& state) {
  runCut(state, repeatTo(u"a.b/", static_cast<std::size_t>(state.range(0))) + u" end");
}

// One word of letter-apostrophe pairs: the engine is asked at every apostrophe.
void BM_ApostropheChain(benchmark::State& state) {
  runCut(state, repeatTo(u"a'", static_cast<std::size_t>(state.range(0))));
}

// Words of 32 letter-apostrophe pairs: as many questions as the cut asks
// about one word, for every word.
void BM_ApostropheWords(benchmark::State& state) {
  std::u16string word;
  for (int i = 0; i < 32; ++i) word += u"a'";
  runCut(state, repeatTo(word + u"a ", static_cast<std::size_t>(state.range(0))));
}

// One word without separators: a single pass over the whole text.
void BM_OneLongWord(benchmark::State& state) {
  runCut(state, repeatTo(u"a", static_cast<std::size_t>(state.range(0))));
}

#define QM_SIZES ->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Prose) QM_SIZES;
BENCHMARK(BM_HyphensWithoutBlank) QM_SIZES;
BENCHMARK(BM_SlashesBeforeFarBlank) QM_SIZES;
BENCHMARK(BM_ApostropheChain) QM_SIZES;
BENCHMARK(BM_ApostropheWords) QM_SIZES;
BENCHMARK(BM_OneLongWord) QM_SIZES;

}  // namespace

BENCHMARK_MAIN();
