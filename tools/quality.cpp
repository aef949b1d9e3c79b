// querymend-quality: how well a correction mode does on a set of real
// misspellings and typed queries.
//
//   querymend-quality [--mode classic|best|both|spellers] [--data DIR] [--dictionaries DIR] [--misses N]
//                     [--development] [--tune [--floor TOP1 TOP3] [--set WEIGHT=VALUE]... [--rounds N]]
//
// DIR holds dev-pairs.tsv (misspelling, correction, ...) and dev-queries.tsv
// (kind, query as typed, expected query); the default is ../shared/quality/
// beside this checkout. Prints, per mode: top-1 and top-3 (the correction is
// the first / among the first three suggestions for the misspelling), query
// exact (the corrected typo query equals the expected one) and clean kept
// (a correct query comes back unchanged); comparisons ignore letter case. With
// --misses N it also lists up to N misspellings whose first suggestion is wrong.
// --mode spellers measures top-1 and top-3 of GNU Aspell and Hunspell (en_US),
// where they are installed, on the same pairs. --development adds the
// development measures made in this project: one-edit typos of the
// dictionary's frequent words by length and kind of slip, and the clean
// queries of tools/quality-data/ (protected shapes, and other names).
// --tune searches the best mode's weights (one at a time, a few steps each)
// for the most first suggestions right on the pairs and the one-edit typos
// together, never letting the pairs' top-1 or top-3 fall (below their start,
// or the counts --floor gives), and prints them; --set starts a weight
// elsewhere, --rounds sets the passes over the weights (2; 0 only measures).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifdef QM_HAVE_HUNSPELL
#include <hunspell/hunspell.hxx>
#endif
#ifdef QM_HAVE_ASPELL
#include "bench/aspell_speller.h"
#endif

#include "component/querymend.h"
#include "component/querymend_internal.h"
#include "engine/best/best_corrector.h"
#include "engine/best/candidate_index.h"
#include "engine/best/error_model.h"
#include "engine/orthex_checker.h"
#include "platform/text.h"

namespace {

std::vector<std::vector<std::string>> readTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "querymend-quality: cannot read " << path << "\n";
    std::exit(1);
  }
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '\t')) cells.push_back(cell);
    rows.push_back(std::move(cells));
  }
  return rows;
}

std::u16string lower(const std::string& s) { return qm::text::toLower(qm::text::fromUtf8(s)); }

double percent(long part, long whole) {
  return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0;
}

// Where `want` stands among the first three of `n` words (`word(i)` gives the
// i-th; compared in lower case): 0 to 2, or 3 when it is not among them.
template <typename Word>
std::size_t rankInTopThree(std::size_t n, const std::u16string& want, Word&& word) {
  for (std::size_t i = 0; i < n && i < 3; ++i)
    if (qm::text::toLower(word(i)) == want) return i;
  return 3;
}

void count(std::size_t rank, long& top1, long& top3) {
  top1 += rank == 0;
  top3 += rank < 3;
}

// The median of the times in microseconds, in milliseconds.
double medianMs(std::vector<double> times) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  return times[times.size() / 2] / 1000.0;
}

// One-edit typos of frequent words, made from the ranked words of the
// selected dictionaries with a fixed seed, so every run measures the same
// typos: for each length class (3 letters, 4-5, 6 and more) up to
// kTyposPerClass words of the kTypoRank most frequent, each typed once with
// each kind of slip. A slip that gives a word the dictionaries hold is a
// different question (a real-word error) and is left out.
enum TypoKind { kNeighbour, kFirstLetter, kDeletion, kInsertion, kSwap, kKinds };
constexpr const char* kKindNames[kKinds] = {"neighbour key", "first letter", "deletion", "insertion", "swap"};
constexpr const char* kClassNames[3] = {"3 letters", "4-5 letters", "6+ letters"};
constexpr std::uint32_t kTypoRank = 5000;
constexpr std::size_t kTyposPerClass = 300;

struct Typo {
  std::u16string typed;
  std::u16string word;
  int lengthClass;
  TypoKind kind;
};

int lengthClass(std::size_t n) { return n <= 3 ? 0 : n <= 5 ? 1 : 2; }

std::u16string neighbourOf(char16_t c, std::mt19937& random) {
  std::u16string keys;
  for (char16_t k = u'a'; k <= u'z'; ++k)
    if (qm::best::neighbourKeys(c, k)) keys += k;
  if (keys.empty()) return std::u16string(1, c);
  return std::u16string(1, keys[random() % keys.size()]);
}

std::u16string slip(const std::u16string& w, TypoKind kind, std::mt19937& random) {
  const std::size_t n = w.size();
  std::u16string t = w;
  switch (kind) {
    case kNeighbour: {
      const std::size_t i = 1 + random() % (n - 1);
      t.replace(i, 1, neighbourOf(w[i], random));
      break;
    }
    case kFirstLetter: t.replace(0, 1, neighbourOf(w[0], random)); break;
    case kDeletion: t.erase(random() % n, 1); break;
    case kInsertion: {
      const std::size_t i = random() % n;
      // A doubled letter or a neighbouring key, before or after the letter.
      t.insert(i + random() % 2, random() % 3 == 0 ? std::u16string(1, w[i]) : neighbourOf(w[i], random));
      break;
    }
    case kSwap: {
      const std::size_t i = random() % (n - 1);
      std::swap(t[i], t[i + 1]);
      break;
    }
    case kKinds: break;
  }
  return t;
}

std::vector<Typo> makeTypos(qm::Querymend& component) {
  qm::engine::OrthexChecker& engine = qm::internal::Access::engine(component);
  const qm::best::BestCorrector corrector(engine.correctorInput());
  std::vector<std::pair<std::uint32_t, std::u16string>> ranked;
  for (const auto& id : engine.arrDictionaryList) {
    const auto index = qm::best::CandidateIndex::forDictionary(id);
    if (!index) continue;
    for (std::uint32_t w = 0; w < index->size(); ++w) {
      const std::u16string_view word = index->word(w);
      const bool plain = std::all_of(word.begin(), word.end(), [](char16_t c) { return c >= u'a' && c <= u'z'; });
      if (index->rank(w) != 0 && index->rank(w) <= kTypoRank && plain && word.size() >= 3)
        ranked.emplace_back(index->rank(w), std::u16string(word));
    }
  }
  std::sort(ranked.begin(), ranked.end());
  ranked.erase(
      std::unique(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second == b.second; }),
      ranked.end());
  std::mt19937 random(22);
  std::shuffle(ranked.begin(), ranked.end(), random);
  std::vector<Typo> typos;
  std::size_t taken[3] = {0, 0, 0};
  for (const auto& [rank, word] : ranked) {
    const int c = lengthClass(word.size());
    if (taken[c] == kTyposPerClass) continue;
    ++taken[c];
    for (int k = 0; k < kKinds; ++k) {
      const auto kind = static_cast<TypoKind>(k);
      const std::u16string typed = slip(word, kind, random);
      if (typed == word || corrector.knownInAnyCase(typed)) continue;
      typos.push_back({typed, word, c, kind});
    }
  }
  return typos;
}

// First and first-three shares of the one-edit typos, by length class and
// kind of slip, in the component's mode.
void runTypos(qm::Querymend& component, const std::string& mode, long misses) {
  const std::vector<Typo> typos = makeTypos(component);
  long n[3][kKinds + 1] = {}, top1[3][kKinds + 1] = {}, top3[3][kKinds + 1] = {};
  long shown = 0;
  for (const auto& t : typos) {
    const auto suggestions = component.getWordSuggestions(qm::Variant(t.typed)).toStrings();
    const std::size_t rank = rankInTopThree(suggestions.size(), t.word, [&](std::size_t i) { return suggestions[i]; });
    for (int k : {static_cast<int>(t.kind), static_cast<int>(kKinds)}) {
      ++n[t.lengthClass][k];
      count(rank, top1[t.lengthClass][k], top3[t.lengthClass][k]);
    }
    if (rank != 0 && shown < misses) {
      ++shown;
      std::cout << "  typo: " << qm::text::toUtf8(t.typed) << " -> " << qm::text::toUtf8(t.word) << " got";
      for (std::size_t i = 0; i < suggestions.size() && i < 3; ++i)
        std::cout << " " << qm::text::toUtf8(suggestions[i]);
      std::cout << "\n";
    }
  }
  std::printf("%-8s one-edit typos of frequent words, top-1 / top-3:\n", mode.c_str());
  std::printf("  %-12s", "");
  for (const char* kind : kKindNames) std::printf(" %15s", kind);
  std::printf(" %15s\n", "all");
  for (int c = 0; c < 3; ++c) {
    std::printf("  %-12s", kClassNames[c]);
    for (int k = 0; k <= kKinds; ++k)
      std::printf("     %4.1f / %4.1f", percent(top1[c][k], n[c][k]), percent(top3[c][k], n[c][k]));
    std::printf("   (%ld typos)\n", n[c][kKinds]);
  }
}

// The share of clean queries of protected shapes (brands, acronyms, model
// numbers, units) that come back unchanged; one query a line, "#" comments.
void runProtected(qm::Querymend& component, const std::string& mode, const char* measure, const std::string& path,
                  long misses) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "querymend-quality: cannot read " << path << "\n";
    std::exit(1);
  }
  long total = 0, kept = 0, shown = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    ++total;
    const std::u16string typed = qm::text::fromUtf8(line);
    std::u16string got = component.getSuggestionString(qm::Variant(typed)).toText();
    if (got.empty() || got == typed) {
      ++kept;
    } else if (shown < misses) {
      ++shown;
      std::cout << "  changed: " << line << " -> " << qm::text::toUtf8(got) << "\n";
    }
  }
  std::printf("%-8s %s %5.1f%%  (%ld clean queries)\n", mode.c_str(), measure, percent(kept, total), total);
}

void run(const std::string& mode, const std::string& data, const std::string& dictionaries, long misses,
         bool development) {
  qm::Querymend component{qm::Variant(qm::text::fromUtf8(dictionaries))};
  component.setMode(qm::Variant(qm::text::fromUtf8(mode)));
  if (development) {
    runTypos(component, mode, misses);
    runProtected(component, mode, "protected shapes kept", QM_SOURCE_DIR "tools/quality-data/protected-queries.txt",
                 misses);
    runProtected(component, mode, "other names kept", QM_SOURCE_DIR "tools/quality-data/other-names.txt", misses);
  }

  const auto pairs = readTable(data + "dev-pairs.tsv");
  long top1 = 0, top3 = 0, shown = 0;
  std::vector<double> times;
  component.getWordSuggestions(qm::Variant(u"warmup"));  // the first use builds the best mode's index
  for (const auto& row : pairs) {
    if (row.size() < 2) continue;
    const auto start = std::chrono::steady_clock::now();
    const auto suggestions = component.getWordSuggestions(qm::Variant(qm::text::fromUtf8(row[0]))).toStrings();
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    const std::size_t rank =
        rankInTopThree(suggestions.size(), lower(row[1]), [&](std::size_t i) { return suggestions[i]; });
    count(rank, top1, top3);
    if (rank != 0 && shown < misses) {
      ++shown;
      std::cout << "  miss: " << row[0] << " -> " << row[1] << " got";
      for (std::size_t i = 0; i < suggestions.size() && i < 3; ++i)
        std::cout << " " << qm::text::toUtf8(suggestions[i]);
      std::cout << "\n";
    }
  }

  const auto queries = readTable(data + "dev-queries.tsv");
  long typos = 0, exact = 0, cleans = 0, kept = 0;
  for (const auto& row : queries) {
    if (row.size() < 3) continue;
    const std::u16string typed = qm::text::fromUtf8(row[1]);
    std::u16string got = component.getSuggestionString(qm::Variant(typed)).toText();
    if (got.empty()) got = typed;
    const bool same = qm::text::toLower(got) == lower(row[2]);
    if (row[0] == "typo") {
      ++typos;
      exact += same;
      if (!same && shown < misses) {
        ++shown;
        std::cout << "  query: " << row[1] << " -> " << qm::text::toUtf8(got) << "\n";
      }
    } else {
      ++cleans;
      kept += same;
    }
  }

  std::printf(
      "%-8s top-1 %5.1f%%  top-3 %5.1f%%  query exact %5.1f%%  clean kept %5.1f%%  (%zu pairs, %ld typo / %ld clean "
      "queries; median %.3f ms a word)\n",
      mode.c_str(), percent(top1, static_cast<long>(pairs.size())), percent(top3, static_cast<long>(pairs.size())),
      percent(exact, typos), percent(kept, cleans), pairs.size(), typos, cleans, medianMs(times));
}

// The same measures of the words for a general spell-checker's suggestions
// (`suggest` gives a word's list, best first), where one is installed.
template <typename Suggest>
void runSpeller(const char* name, const std::string& data, Suggest&& suggest) {
  const auto pairs = readTable(data + "dev-pairs.tsv");
  long top1 = 0, top3 = 0;
  std::vector<double> times;
  for (const auto& row : pairs) {
    if (row.size() < 2) continue;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> list = suggest(row[0]);
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    count(rankInTopThree(list.size(), lower(row[1]), [&](std::size_t i) { return qm::text::fromUtf8(list[i]); }), top1,
          top3);
  }
  std::printf("%-8s top-1 %5.1f%%  top-3 %5.1f%%  (words only; median %.3f ms a word)\n", name,
              percent(top1, static_cast<long>(pairs.size())), percent(top3, static_cast<long>(pairs.size())),
              medianMs(times));
}

void runSpellers(const std::string& data) {
#ifdef QM_HAVE_ASPELL
  std::string error;
  const auto aspell = qm::bench::openAspell({{"lang", "en_US"}, {"sug-mode", "normal"}, {"encoding", "utf-8"}}, &error);
  if (aspell) {
    runSpeller("aspell", data, [&](const std::string& w) {
      std::vector<std::string> out;
      const AspellWordList* list = aspell_speller_suggest(aspell.get(), w.c_str(), static_cast<int>(w.size()));
      AspellStringEnumeration* e = aspell_word_list_elements(list);
      while (const char* s = aspell_string_enumeration_next(e)) out.emplace_back(s);
      delete_aspell_string_enumeration(e);
      return out;
    });
  } else {
    std::printf("aspell   not available: %s\n", error.c_str());
  }
#endif
#ifdef QM_HAVE_HUNSPELL
  Hunspell hunspell("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic");
  runSpeller("hunspell", data, [&](const std::string& w) { return hunspell.suggest(w); });
#endif
  (void)data;
}

// Top-1 and top-3 counts of the best mode under `weights` on pairs of
// typo and meant word.
struct Counts {
  long top1 = 0;
  long top3 = 0;
};

Counts countPairs(const qm::best::BestCorrector& corrector,
                  const std::vector<std::pair<std::u16string, std::u16string>>& pairs) {
  Counts counts;
  for (const auto& [typo, word] : pairs) {
    const auto candidates = corrector.candidates(typo, 3);
    count(rankInTopThree(candidates.size(), word, [&](std::size_t i) { return candidates[i].word; }), counts.top1,
          counts.top3);
  }
  return counts;
}

// The search's measure: first suggestions right (and, to break ties, the
// first three) on the development pairs and the one-edit typos together; -1
// when the pairs' top-1 or top-3 falls below `floor`, which they may not.
double tuneScore(qm::Querymend& component, const std::vector<std::pair<std::u16string, std::u16string>>& pairs,
                 const std::vector<std::pair<std::u16string, std::u16string>>& typos,
                 const qm::best::RankWeights& weights, const Counts& floor, Counts* pairCounts, Counts* typoCounts) {
  const qm::best::BestCorrector corrector(qm::internal::Access::engine(component).correctorInput(), weights);
  *pairCounts = countPairs(corrector, pairs);
  *typoCounts = countPairs(corrector, typos);
  if (pairCounts->top1 < floor.top1 || pairCounts->top3 < floor.top3) return -1;
  return static_cast<double>(pairCounts->top1 + typoCounts->top1) +
         0.3 * static_cast<double>(pairCounts->top3 + typoCounts->top3);
}

// The cut and the most a convincing candidate may cost are left alone: the
// pairs always have a one-word answer, so they would only ever loosen them.
void tune(const std::string& data, const std::string& dictionaries, Counts floor,
          const std::vector<std::pair<std::string, double>>& settings, int rounds) {
  qm::Querymend component{qm::Variant(qm::text::fromUtf8(dictionaries))};
  std::vector<std::pair<std::u16string, std::u16string>> pairs, typos;
  for (const auto& row : readTable(data + "dev-pairs.tsv"))
    if (row.size() >= 2) pairs.emplace_back(qm::text::fromUtf8(row[0]), lower(row[1]));
  for (const auto& t : makeTypos(component)) typos.emplace_back(t.typed, t.word);
  qm::best::RankWeights w;
  struct Knob {
    const char* name;
    double* value;
  };
  const std::vector<Knob> knobs = {
      {"substitute", &w.edits.substitute},
      {"vowel", &w.edits.vowel},
      {"neighbourKey", &w.edits.neighbourKey},
      {"soundAlike", &w.edits.soundAlike},
      {"insert", &w.edits.insert},
      {"remove", &w.edits.remove},
      {"doubled", &w.edits.doubled},
      {"vowelDrop", &w.edits.vowelDrop},
      {"transpose", &w.edits.transpose},
      {"mark", &w.edits.mark},
      {"firstLetter", &w.edits.firstLetter},
      {"spelling", &w.edits.spelling},
      {"costWeight", &w.costWeight},
      {"rankOffset", &w.rankOffset},
      {"unrankedRank", &w.unrankedRank},
      {"soundAlikeBonus", &w.soundAlikeBonus},
      {"properNoun", &w.properNoun},
      {"shortWordCost", &w.shortWordCost},
      {"shortSecondEdit", &w.shortSecondEdit},
      {"secondEdit", &w.secondEdit},
      {"firstNeighbour", &w.edits.firstNeighbour},
  };
  for (const auto& [name, value] : settings) {
    const auto knob = std::find_if(knobs.begin(), knobs.end(), [&](const Knob& k) { return name == k.name; });
    if (knob == knobs.end()) {
      std::cerr << "querymend-quality: no weight " << name << "\n";
      std::exit(2);
    }
    *knob->value = value;
  }
  Counts pairCounts, typoCounts;
  const Counts none{0, 0};
  double best = tuneScore(component, pairs, typos, w, none, &pairCounts, &typoCounts);
  floor.top1 = std::max(floor.top1, pairCounts.top1);
  floor.top3 = std::max(floor.top3, pairCounts.top3);
  if (pairCounts.top1 < floor.top1 || pairCounts.top3 < floor.top3) best = -1;
  std::printf("start: pairs top-1 %ld top-3 %ld of %zu, typos top-1 %ld top-3 %ld of %zu\n", pairCounts.top1,
              pairCounts.top3, pairs.size(), typoCounts.top1, typoCounts.top3, typos.size());
  for (int round = 0; round < rounds; ++round) {
    for (const auto& knob : knobs) {
      for (double factor : {0.7, 0.85, 1.15, 1.4}) {
        const double old = *knob.value;
        *knob.value = old * factor;
        const double score = tuneScore(component, pairs, typos, w, floor, &pairCounts, &typoCounts);
        if (score > best) {
          best = score;
          std::printf("  %s = %g: pairs top-1 %ld top-3 %ld, typos top-1 %ld top-3 %ld\n", knob.name, *knob.value,
                      pairCounts.top1, pairCounts.top3, typoCounts.top1, typoCounts.top3);
          std::fflush(stdout);
        } else {
          *knob.value = old;
        }
      }
    }
  }
  for (const auto& knob : knobs) std::printf("%s = %g\n", knob.name, *knob.value);
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = "both";
  std::string data = QM_SOURCE_DIR "../shared/quality/";
  std::string dictionaries = QM_SOURCE_DIR "Dictionaries/";
  long misses = 0;
  bool tuning = false;
  bool development = false;
  Counts floor;
  std::vector<std::pair<std::string, double>> settings;
  int rounds = 2;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--mode" && hasValue) {
      mode = argv[++i];
    } else if (arg == "--data" && hasValue) {
      data = argv[++i];
    } else if (arg == "--dictionaries" && hasValue) {
      dictionaries = argv[++i];
    } else if (arg == "--development") {
      development = true;
    } else if (arg == "--tune") {
      tuning = true;
    } else if (arg == "--set" && hasValue) {
      const std::string setting = argv[++i];
      const auto eq = setting.find('=');
      settings.emplace_back(setting.substr(0, eq), eq == std::string::npos ? 0 : std::atof(setting.c_str() + eq + 1));
    } else if (arg == "--rounds" && hasValue) {
      rounds = std::atoi(argv[++i]);
    } else if (arg == "--floor" && i + 2 < argc) {
      floor.top1 = std::atol(argv[++i]);
      floor.top3 = std::atol(argv[++i]);
    } else if (arg == "--misses" && hasValue) {
      misses = std::atol(argv[++i]);
    } else {
      std::cerr << "usage: querymend-quality [--mode classic|best|both|spellers] [--data DIR] [--dictionaries DIR] "
                   "[--misses N] [--development] [--tune [--floor TOP1 TOP3] [--set WEIGHT=VALUE]... [--rounds N]]\n";
      return 2;
    }
  }
  if (!data.empty() && data.back() != '/') data += '/';
  if (!dictionaries.empty() && dictionaries.back() != '/') dictionaries += '/';
  try {
    if (tuning) {
      tune(data, dictionaries, floor, settings, rounds);
      return 0;
    }
    if (mode == "both" || mode == "classic") run("classic", data, dictionaries, misses, development);
    if (mode == "both" || mode == "best") run("best", data, dictionaries, misses, development);
    if (mode == "spellers") runSpellers(data);
  } catch (const qm::Error& e) {
    std::cerr << "querymend-quality: error " << e.number() << ": " << qm::text::toUtf8(e.description()) << "\n";
    return 1;
  }
  return 0;
}
