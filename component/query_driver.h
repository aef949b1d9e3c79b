// The query-correction driver behind Querymend's three query calls, as pure
// functions over token lists so that tests can drive them without an engine.
//
// Vocabulary:
//  - the alternatives table holds, per token in text order, the token's
//    alternatives best first (a token that passes the check has exactly one:
//    itself; a failing token has the engine's suggestions, or the single
//    alternative "" when there are none, which drops it);
//  - a choice vector picks one alternative per token (an index into its
//    entry); its weight is the sum of its elements;
//  - a combination list holds choice vectors in the order they are proposed.
//
// Everything here is reentrant and keeps no state.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"

namespace qm::query {

using Alternatives = std::vector<std::vector<std::u16string>>;
using Choice = std::vector<int>;
using Combinations = std::vector<Choice>;

using CheckFn = std::function<bool(std::u16string_view)>;
using SuggestFn = std::function<std::vector<std::u16string>(std::u16string_view)>;

// The most alternatives getSuggestionArray returns, and the default count.
inline constexpr int kMaxCombinations = 1025;
inline constexpr int kDefaultResults = 3;
// Weights up to kLastLevel + 1 are reached by the walk.
inline constexpr int kLastLevel = 64;

// Checks every token and builds the alternatives table. Each failing token in
// `tokens` is replaced by its best suggestion, or by "" when it has none (a
// first suggestion that is blank once trimmed counts as none). With
// `keepUnsuggested` a failing token without suggestions stays as typed, its
// one alternative itself.
Alternatives collectAlternatives(std::vector<std::u16string>& tokens, const CheckFn& check, const SuggestFn& suggest,
                                 bool keepUnsuggested = false);
// The same with the token's position given to the suggestions, and a token
// that `kept` marks (one flag per token) taken as it is, unchecked.
using SuggestAtFn = std::function<std::vector<std::u16string>(std::size_t, std::u16string_view)>;
Alternatives collectAlternativesAt(std::vector<std::u16string>& tokens, const CheckFn& check,
                                   const SuggestAtFn& suggest, bool keepUnsuggested, const std::vector<bool>& kept);

// The corrected tokens joined, or "" when that equals `input` once both are
// trimmed and upper-cased (nothing worth proposing).
std::u16string correctedString(const std::vector<std::u16string>& tokens, std::u16string_view input);

// The breadth-first walk by weight: the all-zero vector, then every vector of
// weight 1 (for each earlier vector, each position from first to last), then
// weight 2, and so on, never repeating a vector and never pointing past a
// token's last alternative. `limit` is the number of results asked for; it is
// clamped to 1..kMaxCombinations and the value less one is written back.
// The result holds between 1 and limit vectors.
Combinations rankCombinations(const Alternatives& alternatives, long& limit);

// True when `vector` equals no entry of `list`.
bool isNewCombination(const Choice& vector, const Combinations& list);
// True when every element of `vector` indexes into the matching entry of
// `alternatives` (a vector longer than the table is out of range).
bool isCombinationInRange(const Choice& vector, const Alternatives& alternatives);
long sumOfArray(const Choice& value);

// The query text each vector picks, in list order.
std::vector<std::u16string> spellCombinations(const Combinations& combos, const Alternatives& alternatives);

// The positions of the tokens that have more than one alternative. Only these
// can move in a choice vector, so the walk can run over them alone: the
// vectors it finds, restricted to these positions, and their order are the
// same, while each vector holds one number per such token instead of one per
// token.
std::vector<std::size_t> variablePositions(const Alternatives& alternatives);
Alternatives restrictTo(const Alternatives& alternatives, const std::vector<std::size_t>& positions);

// The query text each vector of a walk over `positions` picks (every other
// token keeps its only alternative), in list order, as many as fit in
// `maxTotal` characters together. Error kResultTooLarge when not even the
// first fits.
std::vector<std::u16string> spellRestricted(const Combinations& combos, const Alternatives& alternatives,
                                            const std::vector<std::size_t>& positions, std::size_t maxTotal);

// Raises kResultTooLarge: an answer would be longer than `maxTotal` characters.
[[noreturn]] void raiseResultTooLarge(std::size_t maxTotal);

// Whether the first alternative proposes a change: it is not blank and,
// trimmed, differs exactly (capitals counting) from the untrimmed input.
bool queryChanged(const std::vector<std::u16string>& alternatives, std::u16string_view input);

// The words that pass the check, in order, joined by single blanks.
std::u16string safeWords(const std::vector<std::u16string>& words, const CheckFn& check);

// The result limit a caller asked for: Empty (left out) is kDefaultResults; a
// fraction rounds to the nearest whole number, halves to even; anything that
// is not a number raises the conversion error (13 type mismatch, 94 for Null).
// Values far outside the useful range are clamped, which changes no result.
long resultLimit(const Variant& intMax);

}  // namespace qm::query
