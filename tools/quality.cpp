// querymend-quality: how well a correction mode does on a set of real
// misspellings and typed queries.
//
//   querymend-quality [--mode classic|best|both|spellers] [--data DIR] [--dictionaries DIR] [--misses N] [--tune]
//
// DIR holds dev-pairs.tsv (misspelling, correction, ...) and dev-queries.tsv
// (kind, query as typed, expected query); the default is ../shared/quality/
// beside this checkout. Prints, per mode: top-1 and top-3 (the correction is
// the first / among the first three suggestions for the misspelling), query
// exact (the corrected typo query equals the expected one) and clean kept
// (a correct query comes back unchanged); comparisons ignore letter case. With
// --misses N it also lists up to N misspellings whose first suggestion is wrong.
// --mode spellers measures top-1 and top-3 of GNU Aspell and Hunspell (en_US),
// where they are installed, on the same pairs. --tune searches the best mode's weights (one at a time, a few steps
// each) for the most first suggestions right on the pairs, and prints them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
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

void run(const std::string& mode, const std::string& data, const std::string& dictionaries, long misses) {
  qm::Querymend component{qm::Variant(qm::text::fromUtf8(dictionaries))};
  component.setMode(qm::Variant(qm::text::fromUtf8(mode)));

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

// Top-1 (and, to break ties, top-3) of the best mode under `weights`.
double pairScore(const qm::Querymend& component, const std::vector<std::vector<std::string>>& pairs,
                 const qm::best::RankWeights& weights, long* top1Out) {
  const qm::best::BestCorrector corrector(qm::internal::Access::engine(const_cast<qm::Querymend&>(component)), weights);
  long top1 = 0, top3 = 0;
  for (const auto& row : pairs) {
    if (row.size() < 2) continue;
    const auto candidates = corrector.candidates(qm::text::fromUtf8(row[0]), 3);
    count(rankInTopThree(candidates.size(), lower(row[1]), [&](std::size_t i) { return candidates[i].word; }), top1,
          top3);
  }
  if (top1Out) *top1Out = top1;
  return static_cast<double>(top1) + 0.3 * static_cast<double>(top3);
}

// The cut and the most a convincing candidate may cost are left alone: the
// pairs always have a one-word answer, so they would only ever loosen them.
void tune(const std::string& data, const std::string& dictionaries) {
  qm::Querymend component{qm::Variant(qm::text::fromUtf8(dictionaries))};
  const auto pairs = readTable(data + "dev-pairs.tsv");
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

  };
  long top1 = 0;
  double best = pairScore(component, pairs, w, &top1);
  std::printf("start: top-1 %ld of %zu\n", top1, pairs.size());
  for (int round = 0; round < 2; ++round) {
    for (const auto& knob : knobs) {
      for (double factor : {0.7, 0.85, 1.15, 1.4}) {
        const double old = *knob.value;
        *knob.value = old * factor;
        const double score = pairScore(component, pairs, w, &top1);
        if (score > best) {
          best = score;
          std::printf("  %s = %g: top-1 %ld\n", knob.name, *knob.value, top1);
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
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--mode" && hasValue) {
      mode = argv[++i];
    } else if (arg == "--data" && hasValue) {
      data = argv[++i];
    } else if (arg == "--dictionaries" && hasValue) {
      dictionaries = argv[++i];
    } else if (arg == "--tune") {
      tuning = true;
    } else if (arg == "--misses" && hasValue) {
      misses = std::atol(argv[++i]);
    } else {
      std::cerr << "usage: querymend-quality [--mode classic|best|both|spellers] [--data DIR] [--dictionaries DIR] "
                   "[--misses N] "
                   "[--tune]\n";
      return 2;
    }
  }
  if (!data.empty() && data.back() != '/') data += '/';
  if (!dictionaries.empty() && dictionaries.back() != '/') dictionaries += '/';
  try {
    if (tuning) {
      tune(data, dictionaries);
      return 0;
    }
    if (mode == "both" || mode == "classic") run("classic", data, dictionaries, misses);
    if (mode == "both" || mode == "best") run("best", data, dictionaries, misses);
    if (mode == "spellers") runSpellers(data);
  } catch (const qm::Error& e) {
    std::cerr << "querymend-quality: error " << e.number() << ": " << qm::text::toUtf8(e.description()) << "\n";
    return 1;
  }
  return 0;
}
