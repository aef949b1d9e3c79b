// The error model of the best mode: how costly it is to have typed `typed`
// when `intended` was meant, as a weighted edit distance.
//
// Ordinary edits cost 1; the mistakes people make most often cost less: two
// neighbouring letters swapped, a doubled letter typed once or a single one
// doubled, one vowel for another, a key next to the intended one on a QWERTY
// keyboard, and spellings that sound alike ("f" for "ph", "k" for "ck", ...).
// A change of the first letter costs more, as people rarely get it wrong.
//
// Both words are compared as given; callers pass them in small letters. The
// cost is a pure function of its arguments, safe from any thread, and bounded:
// words longer than kMaxLength cost kTooFar unless they are equal.
#pragma once

#include <string_view>

namespace qm::best {

inline constexpr std::size_t kMaxLength = 48;
inline constexpr double kTooFar = 1e9;

// The costs of the edits; the defaults were tuned on the development pairs of
// misspellings (tools/quality.cpp --tune), and only their order matters much.
struct EditWeights {
  double substitute = 1.6;
  double vowel = 0.85;          // one vowel for another
  double neighbourKey = 1.3;    // a key next to the intended one
  double soundAlike = 0.8;      // c for k, s for z, ...
  double insert = 1.1;          // a letter typed that was not meant
  double remove = 0.63;         // a letter left out
  double doubled = 0.35;        // a letter typed twice, or a double typed once
  double vowelDrop = 0.53;      // a vowel left out
  double transpose = 0.6;       // two neighbours swapped
  double mark = 0.3;            // an apostrophe or hyphen left out or put in
  double firstLetter = 1.3;     // factor for edits of the first letter
  double firstNeighbour = 0.8;  // the same for a neighbouring key typed for the first letter
  double spelling = 0.85;       // factor for the costs of alike spellings ("f" for "ph")
};

// Whether two small ASCII letters are neighbouring keys on a QWERTY keyboard.
bool neighbourKeys(char16_t a, char16_t b);

// With a `bound`, any cost above it may be reported as some other cost above
// it: the comparison stops once the bound cannot be met.
double typoCost(std::u16string_view typed, std::u16string_view intended, const EditWeights& weights = {},
                double bound = kTooFar);

}  // namespace qm::best
