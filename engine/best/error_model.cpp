#include "engine/best/error_model.h"

#include <algorithm>
#include <array>

namespace qm::best {

namespace {

bool isVowel(char16_t c) { return c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u' || c == u'y'; }

// Rows of a QWERTY keyboard; two keys are neighbours when they are next to
// each other in a row or touch across rows.
constexpr std::array<std::u16string_view, 3> kRows = {u"qwertyuiop", u"asdfghjkl", u"zxcvbnm"};

}  // namespace

bool neighbourKeys(char16_t a, char16_t b) {
  int ra = -1, ca = -1, rb = -1, cb = -1;
  for (int r = 0; r < 3; ++r) {
    const auto pa = kRows[static_cast<std::size_t>(r)].find(a);
    if (pa != std::u16string_view::npos) ra = r, ca = static_cast<int>(pa);
    const auto pb = kRows[static_cast<std::size_t>(r)].find(b);
    if (pb != std::u16string_view::npos) rb = r, cb = static_cast<int>(pb);
  }
  if (ra < 0 || rb < 0) return false;
  if (ra == rb) return ca - cb == 1 || cb - ca == 1;
  if (ra - rb != 1 && rb - ra != 1) return false;
  // A lower row is shifted right by about half a key.
  const int upperCol = ra < rb ? ca : cb;
  const int lowerCol = ra < rb ? cb : ca;
  return lowerCol == upperCol || lowerCol + 1 == upperCol;
}

namespace {

constexpr std::array<std::u16string_view, 9> kSoundPairs = {u"ck", u"cs", u"sz", u"gj", u"iy",
                                                            u"fv", u"mn", u"dt", u"bp"};

bool soundAlike(char16_t a, char16_t b) {
  for (auto p : kSoundPairs) {
    if ((p[0] == a && p[1] == b) || (p[0] == b && p[1] == a)) return true;
  }
  return false;
}

bool isMark(char16_t c) { return c == u'\'' || c == u'-'; }

// How two ASCII letters relate, as one table made once: substitution() is
// asked for every cell of every comparison.
enum Relation : unsigned char { kOther, kVowels, kSounds, kNeighbours };

struct Relations {
  Relation r[128][128];
  Relations() {
    for (int a = 0; a < 128; ++a) {
      for (int b = 0; b < 128; ++b) {
        const auto ca = static_cast<char16_t>(a), cb = static_cast<char16_t>(b);
        r[a][b] = isVowel(ca) && isVowel(cb) ? kVowels
                  : soundAlike(ca, cb)       ? kSounds
                  : neighbourKeys(ca, cb)    ? kNeighbours
                                             : kOther;
      }
    }
  }
};

double substitution(char16_t typed, char16_t intended, const EditWeights& w) {
  if (typed == intended) return 0;
  if (typed >= 128 || intended >= 128) return w.substitute;
  static const Relations relations;
  switch (relations.r[typed][intended]) {
    case kVowels: return w.vowel;
    case kSounds: return w.soundAlike;
    case kNeighbours: return w.neighbourKey;
    case kOther: break;
  }
  return w.substitute;
}

// Spellings of one sound that differ in length: typed text, intended text, cost.
struct Spelling {
  std::u16string_view typed;
  std::u16string_view intended;
  double cost;
};
constexpr std::array<Spelling, 17> kSpellings = {{
    {u"ys", u"ies", 0.5},
    {u"f", u"ph", 0.6},
    {u"ph", u"f", 0.7},
    {u"k", u"ck", 0.4},
    {u"ck", u"k", 0.6},
    {u"k", u"ch", 0.7},
    {u"sh", u"ti", 0.7},
    {u"shun", u"tion", 0.8},
    {u"s", u"sc", 0.6},
    {u"sc", u"s", 0.7},
    {u"j", u"dg", 0.7},
    {u"f", u"gh", 0.8},
    {u"cs", u"x", 0.8},
    {u"ks", u"x", 0.7},
    {u"x", u"cks", 0.8},
    {u"w", u"wh", 0.6},
    {u"er", u"re", 0.6},
}};

constexpr std::size_t kReach = 4;

bool endsWithAt(std::u16string_view s, std::size_t end, std::u16string_view part) {
  return part.size() <= end && s.substr(end - part.size(), part.size()) == part;
}

}  // namespace

double typoCost(std::u16string_view typed, std::u16string_view intended, const EditWeights& w, double bound) {
  if (typed == intended) return 0;
  const std::size_t n = typed.size(), m = intended.size();
  if (n > kMaxLength || m > kMaxLength) return kTooFar;

  // Every cell read below is written first.
  std::array<std::array<double, kMaxLength + 1>, kMaxLength + 1> d;
  const auto at = [&w](std::size_t i, std::size_t j) { return (i <= 1 && j <= 1) ? w.firstLetter : 1.0; };
  d[0][0] = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    const char16_t c = typed[i - 1];
    d[i][0] = d[i - 1][0] + ((i >= 2 && typed[i - 2] == c) ? w.doubled : w.insert * at(i, 1));
  }
  for (std::size_t j = 1; j <= m; ++j) {
    const char16_t c = intended[j - 1];
    double cost = (j >= 2 && intended[j - 2] == c) ? w.doubled : (isVowel(c) ? w.vowelDrop : w.remove * at(1, j));
    if (isMark(c)) cost = w.mark;
    d[0][j] = d[0][j - 1] + cost;
  }
  std::array<double, kMaxLength + 1> rowMin;
  for (std::size_t i = 1; i <= n; ++i) {
    const char16_t a = typed[i - 1];
    double rowBest = d[i][0];
    for (std::size_t j = 1; j <= m; ++j) {
      const char16_t b = intended[j - 1];
      const double f = at(i, j);
      // A neighbouring key is the one slip of the first letter that is common.
      const double firstFactor = (i == 1 && j == 1 && neighbourKeys(a, b)) ? w.firstNeighbour : f;
      double best = d[i - 1][j - 1] + substitution(a, b, w) * firstFactor;
      // An extra letter typed: cheap when it repeats its neighbour.
      const bool repeat = (i >= 2 && typed[i - 2] == a) || (a == b);
      best = std::min(best, d[i - 1][j] + (isMark(a) ? w.mark : repeat ? w.doubled : w.insert * f));
      // A letter left out: cheap when it was one of a double, or a vowel.
      const bool wasDouble = (j >= 2 && intended[j - 2] == b) || (a == b);
      best = std::min(best, d[i][j - 1] + (isMark(b)    ? w.mark
                                           : wasDouble  ? w.doubled
                                           : isVowel(b) ? w.vowelDrop
                                                        : w.remove * f));
      if (i >= 2 && j >= 2 && a == intended[j - 2] && typed[i - 2] == b && a != b) {
        best = std::min(best, d[i - 2][j - 2] + w.transpose);
      }
      for (const auto& s : kSpellings) {
        if (s.typed.back() != a || s.intended.back() != b) continue;
        if (endsWithAt(typed, i, s.typed) && endsWithAt(intended, j, s.intended)) {
          best = std::min(best, d[i - s.typed.size()][j - s.intended.size()] + s.cost * w.spelling);
        }
      }
      d[i][j] = best;
      rowBest = std::min(rowBest, best);
    }
    // Costs only grow down the table, and a cell reaches back at most
    // kReach rows (a swap two, a spelling as many as its typed letters), so
    // once that many rows all lie past the bound, the result does too.
    rowMin[i] = rowBest;
    if (i >= kReach && bound < kTooFar) {
      bool past = true;
      for (std::size_t k = i + 1 - kReach; k <= i && past; ++k) past = rowMin[k] > bound;
      if (past) return rowBest;
    }
  }
  return d[n][m];
}

}  // namespace qm::best
