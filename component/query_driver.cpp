/*
 * Builds corrected queries from a tokenised query. collectAlternativesAt overwrites each failing
 * token with its first suggestion and records every suggestion list as one row of the alternatives
 * table. correctedString then joins the tokens into a single answer. rankCombinations lists index
 * vectors (one pick per row) in order of growing index sum. spellCombinations and spellRestricted
 * turn those vectors into strings, the latter only over rows with more than one alternative and
 * within a size budget. resultLimit turns a requested maximum into the whole number that
 * rankCombinations clamps.
 */
#include "component/query_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "platform/error.h"
#include "platform/text.h"

namespace qm::query {

Alternatives collectAlternatives(std::vector<std::u16string>& tokens, const CheckFn& check, const SuggestFn& suggest,
                                 bool keepUnsuggested) {
  // The index is dropped and kept is empty, so no token is forced to stay as it is.
  return collectAlternativesAt(tokens, check,
                               [&suggest](std::size_t, std::u16string_view token) { return suggest(token); },
                               keepUnsuggested, {});
}

Alternatives collectAlternativesAt(std::vector<std::u16string>& tokens, const CheckFn& check,
                                   const SuggestAtFn& suggest, bool keepUnsuggested, const std::vector<bool>& kept) {
  Alternatives table;
  table.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::u16string& token = tokens[i];
    // A kept or correctly spelled token becomes a one-entry row; entries of kept beyond its size
    // count as not kept.
    if ((i < kept.size() && kept[i]) || check(token)) {
      table.push_back({token});
      continue;
    }
    std::vector<std::u16string> s = suggest(i, token);
    // The engine leaves a one-character candidate blank rather than removing
    // it, so a blank first entry means it has nothing to offer.
    if (!s.empty() && text::trim(s.front()).empty()) s.clear();
    // With keepUnsuggested false, a token with no suggestion becomes an empty string, which drops
    // it from the joined answer.
    if (s.empty()) s.emplace_back(keepUnsuggested ? token : std::u16string());
    // The caller's token is overwritten, so joining tokens afterwards yields the first-choice
    // correction.
    token = s.front();
    table.push_back(std::move(s));
  }
  return table;
}

std::u16string correctedString(const std::vector<std::u16string>& tokens, std::u16string_view input) {
  std::u16string r;
  for (const auto& token : tokens) r += token;
  // An answer equal to the input apart from case and outer spaces is reported as empty, meaning
  // nothing was corrected.
  if (text::toUpper(text::trim(r)) == text::toUpper(text::trim(input))) return {};
  return r;
}

namespace {

// The list is the only copy of each vector; the set of seen vectors holds
// indexes into it, so a long query's vectors are not stored twice.
struct ChoiceAt {
  const Combinations* list;
  size_t operator()(size_t index) const {
    // FNV-1a over the vector's indexes.
    uint64_t h = 1469598103934665603ull;
    for (int e : (*list)[index]) h = (h ^ static_cast<uint32_t>(e)) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
  bool operator()(size_t a, size_t b) const { return (*list)[a] == (*list)[b]; }
};

}  // namespace

Combinations rankCombinations(const Alternatives& alternatives, long& limit) {
  // The all-zero vector always comes first, so m counts the vectors after it; a limit of 3 gives m
  // = 2, three vectors at most, and 2 is written back to limit.
  const long m = std::clamp(limit, 1L, static_cast<long>(kMaxCombinations)) - 1;
  limit = m;

  Combinations list;
  list.reserve(static_cast<size_t>(m) + 1);
  std::vector<int> weights;
  list.emplace_back(alternatives.size(), 0);
  weights.push_back(0);
  if (m == 0) return list;

  // Novelty is a hash lookup rather than a scan of the whole list, and only
  // the changed element is range-checked (its parent was in range): the
  // vectors and their order are those of the plain definition, at a cost
  // linear in the list instead of quadratic.
  const ChoiceAt at{&list};
  // The set stores indexes into list, and ChoiceAt hashes and compares the vectors those indexes
  // name.
  std::unordered_set<size_t, ChoiceAt, ChoiceAt> seen(2 * list.capacity(), at, at);
  seen.insert(0);

  // Each pass expands only vectors whose weight equals the level, so children (weight level + 1)
  // appear in order of nondecreasing index sum.
  for (int level = 0; level <= kLastLevel; ++level) {
    // Fixed before the pass, so vectors appended during this pass are not scanned by it.
    const size_t last = list.size() - 1;
    for (size_t i = 0; i <= last; ++i) {
      if (weights[i] != level) continue;
      for (size_t j = 0; j < alternatives.size(); ++j) {
        // A position can only step on if its row has a next alternative.
        if (static_cast<size_t>(list[i][j]) + 1 >= alternatives[j].size()) continue;
        Choice cand = list[i];
        ++cand[j];
        list.push_back(std::move(cand));
        // The candidate must sit in list to be hashed by index; a duplicate reached by another
        // path is removed again, as when {1,1} comes from both {1,0} and {0,1}.
        if (!seen.insert(list.size() - 1).second) {
          list.pop_back();
          continue;
        }
        weights.push_back(level + 1);
        if (static_cast<long>(list.size()) - 1 >= m) return list;
      }
    }
  }
  return list;
}

bool isNewCombination(const Choice& vector, const Combinations& list) {
  return std::find(list.begin(), list.end(), vector) == list.end();
}

bool isCombinationInRange(const Choice& vector, const Alternatives& alternatives) {
  if (vector.size() > alternatives.size()) return false;
  for (size_t i = 0; i < vector.size(); ++i) {
    // Negative indexes and indexes past their row's end fail.
    if (vector[i] < 0 || static_cast<size_t>(vector[i]) >= alternatives[i].size()) return false;
  }
  return true;
}

long sumOfArray(const Choice& value) {
  long sum = 0;
  for (int e : value) sum += e;
  return sum;
}

std::vector<std::u16string> spellCombinations(const Combinations& combos, const Alternatives& alternatives) {
  std::vector<std::u16string> out;
  out.reserve(combos.size());
  for (const auto& choice : combos) {
    // The subscript error is raised before any vector is spelled out.
    if (!isCombinationInRange(choice, alternatives)) {
      raise(kSubscriptOutOfRange, u"Subscript out of range");
    }
    std::u16string s;
    for (size_t j = 0; j < choice.size(); ++j) s += alternatives[j][static_cast<size_t>(choice[j])];
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<std::size_t> variablePositions(const Alternatives& alternatives) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < alternatives.size(); ++i)
    if (alternatives[i].size() > 1) positions.push_back(i);
  return positions;
}

Alternatives restrictTo(const Alternatives& alternatives, const std::vector<std::size_t>& positions) {
  Alternatives restricted;
  restricted.reserve(positions.size());
  for (std::size_t i : positions) restricted.push_back(alternatives[i]);
  return restricted;
}

// Each choice indexes only the given positions; every other row contributes its entry 0.
std::vector<std::u16string> spellRestricted(const Combinations& combos, const Alternatives& alternatives,
                                            const std::vector<std::size_t>& positions, std::size_t maxTotal) {
  std::vector<std::u16string> out;
  out.reserve(combos.size());
  std::size_t total = 0;
  for (const auto& choice : combos) {
    if (choice.size() != positions.size()) raise(kSubscriptOutOfRange, u"Subscript out of range");
    // The length first, so an alternative that does not fit is never built.
    std::size_t length = 0;
    std::size_t k = 0;
    for (std::size_t j = 0; j < alternatives.size(); ++j) {
      std::size_t pick = 0;
      // k walks positions alongside j, so positions must be ascending, as variablePositions yields
      // them.
      if (k < positions.size() && positions[k] == j) pick = static_cast<std::size_t>(choice[k++]);
      if (pick >= alternatives[j].size()) raise(kSubscriptOutOfRange, u"Subscript out of range");
      length += alternatives[j][pick].size();
    }
    // The subtraction cannot underflow because total never exceeds maxTotal. Only a first answer
    // that does not fit is an error; later ones just end the list.
    if (length > maxTotal - total) {
      if (out.empty()) raiseResultTooLarge(maxTotal);
      break;
    }
    total += length;
    std::u16string s;
    s.reserve(length);
    k = 0;
    for (std::size_t j = 0; j < alternatives.size(); ++j) {
      std::size_t pick = 0;
      if (k < positions.size() && positions[k] == j) pick = static_cast<std::size_t>(choice[k++]);
      s += alternatives[j][pick];
    }
    out.push_back(std::move(s));
  }
  return out;
}

void raiseResultTooLarge(std::size_t maxTotal) {
  raise(kResultTooLarge, kComponentSource,
        u"Answer too large: the corrected query is longer than the result size limit of " +
            text::decimal(static_cast<long long>(maxTotal)) + u" characters.");
}

bool queryChanged(const std::vector<std::u16string>& alternatives, std::u16string_view input) {
  if (alternatives.empty()) return false;
  const std::u16string first = text::trim(alternatives.front());
  // Unlike correctedString, this comparison is exact, so a case change alone counts as a change.
  return !first.empty() && first != input;
}

std::u16string safeWords(const std::vector<std::u16string>& words, const CheckFn& check) {
  std::u16string out;
  for (const auto& word : words) {
    if (check(word)) {
      out += u' ';
      out += word;
    }
  }
  // Each accepted word is preceded by a space, and the trim removes the leading one.
  return text::trim(out);
}

long resultLimit(const Variant& intMax) {
  if (intMax.isEmpty()) return kDefaultResults;
  double d = intMax.toNumber();
  if (std::isnan(d)) raise(kTypeMismatch, u"Type mismatch");
  // Anything beyond these bounds is clamped to 1 or kMaxCombinations later.
  d = std::clamp(d, -1e6, 1e6);
  double whole = std::floor(d);
  const double frac = d - whole;
  // Rounds half to even: 2.5 gives 2, 3.5 gives 4, and 0.5 gives 0, which rankCombinations raises
  // to 1.
  if (frac > 0.5 || (frac == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return static_cast<long>(whole);
}

}  // namespace qm::query
