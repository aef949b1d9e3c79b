// The worst calls a visitor can make at the component's default limits:
// queries as long as the limit allows, made of long misspelt words, many short
// misspelt words, entities, tags, a large banned list, each asked as a string,
// as 1025 alternatives and as a safe query. Every case reports the CPU time and
// the peak of heap memory of its slowest call (an error raised for a limit is
// an answer too); BM_WorstCall reports the worst over all cases.
//
// Memory is the peak of live heap bytes during the call above the bytes live
// when it started, counted by the replaced operator new of this executable.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "component/querymend.h"
#include "platform/text.h"

namespace {

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void noteAllocated(void* p) {
  const long long now = liveBytes += static_cast<long long>(malloc_usable_size(p));
  long long peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  noteAllocated(p);
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  liveBytes -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

const qm::Variant& folder() {
  static const qm::Variant f(qm::text::fromUtf8(QM_SOURCE_DIR "Dictionaries/"));
  return f;
}

std::u16string fill(std::u16string_view piece, std::size_t length = 4096) {
  std::u16string out;
  while (out.size() + piece.size() <= length) out += piece;
  return out;
}

std::u16string misspeltLongWords() {
  // 100 letters: the longest word that still gets suggestions.
  std::u16string word;
  for (int i = 0; i < 100; ++i) word.push_back(static_cast<char16_t>(u'a' + (i * 7) % 26));
  return fill(word + u" ");
}

struct Case {
  const char* name;
  std::u16string query;
  bool bigBannedList = false;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"long_misspelt_words", misspeltLongWords()},
      {"words_over_100_letters", fill(std::u16string(101, u'q') + u" ")},
      {"many_misspelt_words", fill(u"teh qiuck borwn fxo jmups ovre")},
      {"two_letter_typos", fill(u"tl ")},
      {"numeric_entities", fill(u"&#38;")},
      {"named_entities", fill(u"&amp;nbsp;teh ")},
      {"tags", fill(u"<b>teh</b> <a href=x>cta</a> ")},
      {"correct_words", fill(u" the black cat sat on the mat ")},
      {"apostrophes", fill(u"o'b'r'i'e'n'x'y'z ")},
      {"banned_list_50000", fill(u"teh cat sat "), true},
      // Ten typos in a query of the longest length: 1025 alternatives of
      // about 4096 characters each.
      {"alternatives_of_a_long_query",
       fill(u"teh cta sta nto ferr whta yuo thier adn hwo ", 400) + fill(u" cat", 3600)},
  };
  return all;
}

std::vector<std::u16string> bannedWords() {
  std::vector<std::u16string> words;
  for (int i = 0; i < 50000; ++i) words.push_back(u"banned" + qm::text::fromUtf8(std::to_string(i)));
  return words;
}

struct Cost {
  double cpuMs = 0;
  double peakMb = 0;
};

double cpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

Cost measure(const std::function<void()>& call) {
  const long long base = liveBytes.load();
  peakBytes = base;
  const double start = cpuNow();
  try {
    call();
  } catch (const qm::Error&) {
    // Over a limit: a clear error is the answer.
  }
  return {cpuNow() - start, static_cast<double>(peakBytes.load() - base) / (1024.0 * 1024.0)};
}

// The worst of the three query calls on one case, each on a fresh component.
Cost worstOf(const Case& c) {
  static const qm::Variant banned = qm::Variant::fromStrings(bannedWords());
  Cost worst;
  const qm::Variant query(c.query);
  const std::function<void(qm::Querymend&)> calls[] = {
      [&](qm::Querymend& q) { benchmark::DoNotOptimize(q.getSuggestionString(query)); },
      [&](qm::Querymend& q) { benchmark::DoNotOptimize(q.getSuggestionArray(query, qm::Variant(1025))); },
      [&](qm::Querymend& q) { benchmark::DoNotOptimize(q.getSafeQuery(query)); },
  };
  for (const auto& call : calls) {
    qm::Querymend q{folder()};
    if (c.bigBannedList) q.setBannedWords(banned);
    const Cost cost = measure([&] { call(q); });
    worst.cpuMs = std::max(worst.cpuMs, cost.cpuMs);
    worst.peakMb = std::max(worst.peakMb, cost.peakMb);
  }
  return worst;
}

void report(benchmark::State& state, const Cost& worst) {
  state.counters["worst_cpu_ms"] = worst.cpuMs;
  state.counters["worst_peak_MB"] = worst.peakMb;
}

void BM_AdversarialQuery(benchmark::State& state) {
  const Case& c = cases()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(c.name);
  { qm::Querymend warm{folder()}; }  // dictionaries load once per process, untimed
  Cost worst;
  for (auto _ : state) {
    const Cost cost = worstOf(c);
    worst.cpuMs = std::max(worst.cpuMs, cost.cpuMs);
    worst.peakMb = std::max(worst.peakMb, cost.peakMb);
  }
  report(state, worst);
}
BENCHMARK(BM_AdversarialQuery)->DenseRange(0, 10)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_WorstCall(benchmark::State& state) {
  { qm::Querymend warm{folder()}; }
  Cost worst;
  for (auto _ : state) {
    for (const Case& c : cases()) {
      const Cost cost = worstOf(c);
      worst.cpuMs = std::max(worst.cpuMs, cost.cpuMs);
      worst.peakMb = std::max(worst.peakMb, cost.peakMb);
    }
  }
  report(state, worst);
}
BENCHMARK(BM_WorstCall)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
