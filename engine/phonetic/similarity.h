// How close a suggestion candidate is to a typo: an edit distance adjusted
// by hand-tuned rules. Lower is better. Pure functions of their text.
#pragma once

#include <string>
#include <string_view>

namespace qm::engine::similarity {

double score(std::u16string_view candidate, std::u16string_view typo);
// "U" for a leading capital, "1" for a leading non-letter, "L" otherwise.
std::u16string firstLetterCase(std::u16string_view text);
long editDistance(std::u16string_view s, std::u16string_view t);
long minOfThree(long x, long y, long z);

}  // namespace qm::engine::similarity
