#include "server/word_alignment.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>

#include "platform/text.h"

namespace qm::server {
namespace {

// Characters that end a word: the punctuation a query may carry, blanks and
// line breaks of every kind, and the hyphen (which splits compounds into
// their parts, as the component checks them).
constexpr std::u16string_view kBreakers =
    u"|!\"<>()&,:;=?*\u00BF[]{}~\u201E\u2026\u201C\u201D\u2022\u2013\u2014 \u2122\u00A1\u00BA/\\\u00AE"
    u"\u00AB\u00BB.-\t\r\n\u00A0\u3000\u2028\u2029\u0085\u000B\u000C";
constexpr std::u16string_view kApostrophes = u"'`\u00B4\u2019\u2018";

bool isLetterOrDigit(char16_t c) { return text::isLetter(c) || (c >= u'0' && c <= u'9'); }

bool breaksWord(std::u16string_view s, std::size_t i) {
  const char16_t c = s[i];
  if (kBreakers.find(c) != std::u16string_view::npos) return true;
  if (kApostrophes.find(c) != std::u16string_view::npos) {
    // Inside a word only between two letters: "don't" stays whole, a quote does not.
    return i == 0 || i + 1 >= s.size() || !isLetterOrDigit(s[i - 1]) || !isLetterOrDigit(s[i + 1]);
  }
  return false;
}

bool sameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (text::toLower(a[i]) != text::toLower(b[i])) return false;
  }
  return true;
}

// Share of the longer word's characters that the other word also holds
// (as a multiset, ignoring case): 1 for anagrams, 0 for words with nothing
// in common. Cheap and good enough to tell which answer word a typo became.
// `b` may come in parts (answer words read as one run-together word), so the
// alignment compares against them without joining them into a new string.
double likeness(std::u16string_view a, std::initializer_list<std::u16string_view> b) {
  std::size_t bSize = 0;
  for (const auto part : b) bSize += part.size();
  if (a.empty() || bSize == 0) return 0;
  std::array<int, 64> counts{};
  for (char16_t c : a) ++counts[text::toLower(c) % counts.size()];
  std::size_t shared = 0;
  for (const auto part : b) {
    for (char16_t c : part) {
      int& n = counts[text::toLower(c) % counts.size()];
      if (n > 0) {
        --n;
        ++shared;
      }
    }
  }
  return static_cast<double>(shared) / static_cast<double>(std::max(a.size(), bSize));
}

enum class Step : unsigned char { None, Match, Drop, Split2, Split3, Insert };

constexpr double kDropCost = 1.5;
constexpr double kInsertCost = 2.5;
constexpr double kSplitCost = 0.5;  // per extra answer word

struct Aligner {
  std::u16string_view query;
  std::u16string_view corrected;
  std::vector<WordSpan> q;
  std::vector<WordSpan> c;

  std::u16string_view qWord(std::size_t i) const { return query.substr(q[i].start, q[i].end - q[i].start); }
  std::u16string_view cWord(std::size_t j) const { return corrected.substr(c[j].start, c[j].end - c[j].start); }
  double matchCost(std::size_t i, std::size_t j) const {
    const auto a = qWord(i);
    const auto b = cWord(j);
    if (a == b) return 0;
    if (sameIgnoringCase(a, b)) return 0.2;
    return 2 - likeness(a, {b});
  }

  std::vector<Step> dynamicSteps() const {
    const std::size_t n = q.size();
    const std::size_t m = c.size();
    const std::size_t width = m + 1;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::vector<double> cost((n + 1) * width, kInf);
    std::vector<Step> from((n + 1) * width, Step::None);
    cost[0] = 0;
    auto relax = [&](std::size_t i, std::size_t j, double value, Step step) {
      double& cell = cost[i * width + j];
      if (value < cell) {
        cell = value;
        from[i * width + j] = step;
      }
    };
    for (std::size_t i = 0; i <= n; ++i) {
      for (std::size_t j = 0; j <= m; ++j) {
        const double here = cost[i * width + j];
        if (here == kInf) continue;
        if (i < n && j < m) relax(i + 1, j + 1, here + matchCost(i, j), Step::Match);
        if (i < n) relax(i + 1, j, here + kDropCost, Step::Drop);
        if (i < n && j + 2 <= m) {
          relax(i + 1, j + 2, here + 2 - likeness(qWord(i), {cWord(j), cWord(j + 1)}) + kSplitCost, Step::Split2);
        }
        if (i < n && j + 3 <= m) {
          relax(i + 1, j + 3, here + 2 - likeness(qWord(i), {cWord(j), cWord(j + 1), cWord(j + 2)}) + 2 * kSplitCost,
                Step::Split3);
        }
        if (j < m) relax(i, j + 1, here + kInsertCost, Step::Insert);
      }
    }
    std::vector<Step> steps;
    std::size_t i = n;
    std::size_t j = m;
    while (i > 0 || j > 0) {
      const Step step = from[i * width + j];
      steps.push_back(step);
      switch (step) {
        case Step::Match: --i, --j; break;
        case Step::Drop: --i; break;
        case Step::Split2: --i, j -= 2; break;
        case Step::Split3: --i, j -= 3; break;
        case Step::Insert: --j; break;
        case Step::None: i = j = 0; break;  // unreachable: every cell has a way in
      }
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
  }

  // For inputs too long for the table: keep what matches, drop a word when
  // the next one matches the current answer word and the query has words to
  // spare, pair the rest one to one; answer words left over are inserts.
  std::vector<Step> greedySteps() const {
    std::vector<Step> steps;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < q.size()) {
      if (j >= c.size()) {
        steps.push_back(Step::Drop);
        ++i;
      } else if (!sameIgnoringCase(qWord(i), cWord(j)) && q.size() - i > c.size() - j && i + 1 < q.size() &&
                 sameIgnoringCase(qWord(i + 1), cWord(j))) {
        steps.push_back(Step::Drop);
        ++i;
      } else {
        steps.push_back(Step::Match);
        ++i, ++j;
      }
    }
    for (; j < c.size(); ++j) steps.push_back(Step::Insert);
    return steps;
  }

  std::vector<WordChange> changes(const std::vector<Step>& steps) const {
    std::vector<WordChange> out;
    out.reserve(q.size());
    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t at = 0;  // where the answer stands after the last placed word
    bool pendingInsert = false;
    std::size_t pendingStart = 0;
    for (const Step step : steps) {
      if (step == Step::Insert) {
        if (!out.empty()) {
          out.back().corrected.end = c[j].end;
          if (out.back().kind != WordChange::Kind::Replaced) {
            if (out.back().kind == WordChange::Kind::Dropped) out.back().corrected.start = c[j].start;
            out.back().kind = WordChange::Kind::Replaced;
          }
        } else if (!pendingInsert) {
          pendingInsert = true;
          pendingStart = c[j].start;
        }
        at = c[j].end;
        ++j;
        continue;
      }
      WordChange change;
      change.query = q[i];
      const std::size_t take = step == Step::Match ? 1 : step == Step::Split2 ? 2 : step == Step::Split3 ? 3 : 0;
      if (take == 0) {
        change.kind = WordChange::Kind::Dropped;
        change.corrected = {at, at};
      } else {
        change.corrected = {c[j].start, c[j + take - 1].end};
        const bool same = take == 1 && qWord(i) == cWord(j);
        change.kind = same ? WordChange::Kind::Kept : WordChange::Kind::Replaced;
        at = change.corrected.end;
        j += take;
      }
      if (pendingInsert) {
        // Answer words before the first query word's own belong to it.
        change.corrected.start = pendingStart;
        change.kind = WordChange::Kind::Replaced;
        pendingInsert = false;
      }
      out.push_back(change);
      ++i;
    }
    return out;
  }
};

}  // namespace

std::vector<WordSpan> splitWords(std::u16string_view text) {
  std::vector<WordSpan> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && breaksWord(text, i)) ++i;
    const std::size_t start = i;
    while (i < text.size() && !breaksWord(text, i)) ++i;
    if (i > start) words.push_back({start, i});
  }
  return words;
}

std::vector<WordChange> alignWords(std::u16string_view query, std::u16string_view corrected) {
  Aligner aligner{query, corrected, splitWords(query), splitWords(corrected)};
  if (aligner.q.empty()) return {};
  const std::size_t cells = (aligner.q.size() + 1) * (aligner.c.size() + 1);
  return aligner.changes(cells <= kMaxCells ? aligner.dynamicSteps() : aligner.greedySteps());
}

const char* kindName(WordChange::Kind kind) {
  switch (kind) {
    case WordChange::Kind::Kept: return "kept";
    case WordChange::Kind::Replaced: return "replaced";
    case WordChange::Kind::Dropped: return "dropped";
  }
  return "kept";
}

}  // namespace qm::server
