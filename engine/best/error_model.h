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

double typoCost(std::u16string_view typed, std::u16string_view intended);

}  // namespace qm::best
