// The similarity score of a candidate for a typo: an edit distance adjusted
// by hand-tuned rules. Lower is better. The steps run in a fixed order and
// several of them return early, so their order is part of the result.
//
// Every rewrite after the common-word bonuses replaces a string by one no
// longer than itself, so the two working copies are rewritten in place rather than built
// anew for each rule.

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/phonetic/similarity.h"

#include "platform/text.h"

namespace qm::engine::similarity {

namespace {

struct CommonWord {
  std::u16string_view word;
  double bonus;
};

// Checked in this order; "sample" appears twice and earns both bonuses.
constexpr std::array<CommonWord, 29> kCommonWords{{
    {u"if", 0.2},        {u"and", 0.2},   {u"for", 0.2},    {u"sample", 0.2}, {u"easy", 0.2},    {u"words", 0.2},
    {u"even", 0.5},      {u"we'd", 0.3},  {u"was", 0.3},    {u"i", 0.3},      {u"i'm", 0.3},     {u"i'd", 0.3},
    {u"it's", 0.3},      {u"is", 0.85},   {u"world", 0.3},  {u"there", 0.3},  {u"their", 0.3},   {u"hello", 0.5},
    {u"spelling", 1.56}, {u"some", 0.75}, {u"the", 2.1},    {u"this", 2.8},   {u"not", 0.05},    {u"spell", 1.56},
    {u"check", 0.5},     {u"test", 0.5},  {u"sample", 0.5}, {u"simple", 0.5}, {u"correct", 0.5},
}};

// Replacements applied in order to both words; a pair that appears twice
// is applied twice, as each pass replaces only what the previous left.
using Replacement = std::pair<std::u16string_view, std::u16string_view>;

// Doubled letters made single, every vowel made "a" and "z" made "s".
constexpr Replacement kFoldedVowelsAndDoubles[] = {
    {u"oo", u"a"}, {u"oo", u"a"}, {u"ee", u"a"}, {u"ee", u"a"}, {u"tt", u"t"}, {u"tt", u"t"},
    {u"ll", u"l"}, {u"ll", u"l"}, {u"ss", u"s"}, {u"ss", u"s"}, {u"z", u"s"},  {u"e", u"a"},
    {u"i", u"a"},  {u"o", u"a"},  {u"u", u"a"},  {u"aa", u"a"}, {u"aa", u"a"},
};

// Spellings that sound alike, once punctuation is gone.
constexpr Replacement kSoundAlikeSpellings[] = {
    {u"ph", u"f"}, {u"ie", u"y"}, {u"e", u"a"}, {u"i", u"a"},  {u"o", u"a"}, {u"u", u"a"},
    {u"aa", u"a"}, {u"aa", u"a"}, {u"k", u"c"}, {u"cc", u"c"}, {u"z", u"s"},
};

double letterWeight(char16_t c) {
  switch (c) {
    case u'a': return 0.1;
    case u'e': return -0.1;
    case u'i': return 0.2;
    case u'o': return -0.015;
    case u'u': return 0.2;
    case u't': return -0.1;
    case u's': return -0.05;
    case u'l': return -0.005;
    case u'r': return -0.005;
    default: return 0.0;
  }
}

// Every occurrence of `from`, left to right and non-overlapping, replaced by
// `to`. Requires to.size() <= from.size(), so the write position never
// overtakes the read position.
void shrinkReplace(std::u16string& s, std::u16string_view from, std::u16string_view to) {
  // Most rewrites find nothing; leave those strings untouched.
  std::size_t r = std::u16string_view(s).find(from);
  if (r == std::u16string_view::npos) return;
  std::size_t w = r;
  const std::size_t n = s.size();
  while (r < n) {
    if (n - r >= from.size() && std::u16string_view(s).compare(r, from.size(), from) == 0) {
      std::copy(to.begin(), to.end(), s.begin() + static_cast<std::ptrdiff_t>(w));
      w += to.size();
      r += from.size();
    } else {
      s[w++] = s[r++];
    }
  }
  s.resize(w);
}

void bothReplace(std::u16string& a, std::u16string& b, std::u16string_view from, std::u16string_view to) {
  shrinkReplace(a, from, to);
  shrinkReplace(b, from, to);
}

// Whether A is B with one pair of adjacent characters exchanged. Only the
// first difference can be the swapped pair; with no difference at all, a
// doubled character of B swaps into B itself.
bool isAdjacentSwap(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size() || b.size() < 2) return false;
  const auto diff = std::mismatch(a.begin(), a.end(), b.begin());
  if (diff.first == a.end()) {
    return std::adjacent_find(b.begin(), b.end()) != b.end();
  }
  const auto j = static_cast<std::size_t>(diff.first - a.begin());
  return j + 1 < a.size() && a[j] == b[j + 1] && a[j + 1] == b[j] && a.substr(j + 2) == b.substr(j + 2);
}

bool endsWithS(std::u16string_view s) { return !s.empty() && (s.back() == u's' || s.back() == u'S'); }

// A character read beyond either end compares as the empty string: equal only
// to another read beyond the end.
int charAt(std::u16string_view s, std::size_t i) { return i < s.size() ? s[i] : -1; }
int lastChar(std::u16string_view s) { return s.empty() ? -1 : s.back(); }

}  // namespace

double score(std::u16string_view candidate, std::u16string_view typo) {
  if (isAdjacentSwap(candidate, typo)) return -0.3;

  std::u16string a = text::toLower(candidate);
  std::u16string b = text::toLower(typo);
  double score = static_cast<double>(editDistance(a, b));

  if (firstLetterCase(candidate) != firstLetterCase(typo)) score += 2.15;

  if (a.size() < 5) score -= 0.5;
  if (a.size() < 4) score -= 0.5;
  if (a.size() < 3) score -= 0.25;
  if (a.size() < 2) {
    const std::u16string upperA = text::toUpper(a);
    if (upperA == u"I" || upperA == u"A") score += 0.7;
  }

  if (a == b) return -2;
  if (text::contains(a, u"'s")) score += 2;
  if (endsWithS(candidate) != endsWithS(typo)) score += 2;

  for (const CommonWord& common : kCommonWords) {
    if (a == common.word) score -= common.bonus;
  }
  double weights = 0;
  for (char16_t c : a) weights += letterWeight(c);
  score += weights;

  bothReplace(a, b, u"ck", u"c");
  bothReplace(a, b, u"k", u"c");
  if (a == b) score -= 1;

  for (const auto& [from, to] : kFoldedVowelsAndDoubles) bothReplace(a, b, from, to);
  if (a == b) return score - 1.3;

  bothReplace(a, b, u"a", u"");
  if (a == b) return score - 0.4;

  const std::u16string vowellessA = a;
  const std::u16string vowellessB = b;

  bothReplace(a, b, u"-", u"");
  bothReplace(a, b, u"'", u"");
  bothReplace(a, b, u".", u"");
  if (a == b) score -= 1;

  for (const auto& [from, to] : kSoundAlikeSpellings) bothReplace(a, b, from, to);
  if (a == b) score -= 1;

  if (charAt(vowellessA, 0) != charAt(vowellessB, 0)) score += 1;
  if (lastChar(vowellessA) != lastChar(vowellessB)) score += 0.5;
  if (vowellessA.size() > 2 && vowellessB.size() > 2) {
    if (vowellessA[1] == vowellessB[1]) score -= 0.5;
    // The fully rewritten forms can be shorter than the vowel-less ones; a form with
    // no second-to-last character does not match.
    if (a.size() >= 2 && b.size() >= 2 && a[a.size() - 2] == b[b.size() - 2]) score -= 0.25;
  }
  if (vowellessA.size() > 3 && vowellessB.size() > 3 && vowellessA[2] == vowellessB[2]) score -= 0.25;

  if (text::contains(a, u" ")) {
    score += 2;
    std::u16string joined = a;
    shrinkReplace(joined, u" ", u"");
    if (joined == b) score -= 1.5;
  }
  return score;
}

std::u16string firstLetterCase(std::u16string_view text) {
  if (text.empty()) return u"L";
  const char16_t c = text.front();
  const char16_t up = text::toUpper(c);
  const char16_t low = text::toLower(c);
  if (c == up && c != low) return u"U";
  if (c == up && c == low) return u"1";
  return u"L";
}

// Two rolling rows of the distance table; words up to kInline characters keep
// them on the stack.
long editDistance(std::u16string_view s, std::u16string_view t) {
  if (s.empty()) return static_cast<long>(t.size());
  if (t.empty()) return static_cast<long>(s.size());

  constexpr std::size_t kInline = 64;
  const std::size_t width = t.size() + 1;
  std::array<long, 2 * kInline> stack;
  std::vector<long> heap;
  long* rows = stack.data();
  if (width > kInline) {
    heap.resize(2 * width);
    rows = heap.data();
  }
  long* above = rows;
  long* current = rows + width;

  for (std::size_t j = 0; j < width; ++j) above[j] = static_cast<long>(j);
  for (std::size_t i = 1; i <= s.size(); ++i) {
    current[0] = static_cast<long>(i);
    for (std::size_t j = 1; j < width; ++j) {
      const long cost = s[i - 1] == t[j - 1] ? 0 : 1;
      current[j] = minOfThree(above[j] + 1, current[j - 1] + 1, above[j - 1] + cost);
    }
    std::swap(above, current);
  }
  return above[width - 1];
}

long minOfThree(long x, long y, long z) {
  long m = x;
  if (y < m) m = y;
  if (z < m) m = z;
  return m;
}

}  // namespace qm::engine::similarity
