// A suggestion candidate: a word some dictionary holds (or a split of the
// typo) and whether a custom dictionary offered it, which earns it a better
// score.
//
// The text interfaces of the engine (dictionaryCandidates, rankSuggestions)
// write a custom candidate as its word followed by kCustomMark, and join
// candidates with "|"; inside the suggestion code candidates stay structs, so
// a word is never split or stripped by accident.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::engine {

inline constexpr std::u16string_view kCustomMark = u"*CUSTOM";

struct Candidate {
  std::u16string word;
  bool custom = false;

  friend bool operator==(const Candidate&, const Candidate&) = default;
  // The ranking's exchange sort swaps candidates by the thousand: swapping
  // the words' buffers is cheaper than the three moves of std::swap.
  friend void swap(Candidate& a, Candidate& b) noexcept {
    a.word.swap(b.word);
    std::swap(a.custom, b.custom);
  }
};

// The candidate as marked text, and back: a text holding the mark anywhere is
// custom, and loses every copy of the mark.
std::u16string markedText(const Candidate& candidate);
Candidate fromMarkedText(std::u16string_view text);

// Candidates in the binary order of their marked texts, the order the
// ranking's equal scores keep.
void sortCandidates(std::vector<Candidate>& list);
// On a sorted list, what removeDuplicateWords does to the marked texts:
// words holding a blank are trimmed, then every candidate that is blank,
// sorts before "A", holds the removal mark, or equals the next one goes.
void removeDuplicateCandidates(std::vector<Candidate>& list);
// A "|" separates candidates in their text form, so a candidate holding one
// (a split kept "|", a custom word holds it) stands for the pieces between
// its bars: each candidate holding "|" is replaced by the pieces of its
// marked text, the mark going with the last piece only. Others stay as they are.
void splitAtBars(std::vector<Candidate>& list);

}  // namespace qm::engine
