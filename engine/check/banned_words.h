// Banned words as the word check and the suggestions compare them.
//
// The banned list is kept as the caller gave it; these sets hold it
// lower-cased, so a lookup costs one hash rather than one comparison per
// banned word. They are rebuilt whenever the list changes.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace qm::engine {

struct BannedWordSets {
  // Lower-cased, as the word check compares a word.
  std::unordered_set<std::u16string> lowered;
  // Lower-cased and without the custom mark, as the suggestions compare a
  // candidate's word.
  std::unordered_set<std::u16string> unmarked;

  void remember(const std::vector<std::u16string>& banned);
};

}  // namespace qm::engine
