// The two steps that turn a word list into a sorted list of distinct words,
// shared by the dictionary build and the suggestion ranking.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::engine {

// Binary (code unit) order.
void sortWords(std::vector<std::u16string>& list);
// On a sorted list: trims blanks off entries that hold one, then drops every
// entry that is blank, sorts before "A", holds the removal mark "{!0X}", or
// equals the next one (of a run of equal entries the last copy stays).
void removeDuplicateWords(std::vector<std::u16string>& list);
// Drops the entries whose flag is set; the rest keep their order.
template <typename T>
void dropFlagged(std::vector<T>& list, const std::vector<bool>& flagged) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (flagged[i]) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.resize(kept);
}

// Blank, or sorting before "A" in binary order: not a word.
inline bool unusableWord(std::u16string_view trimmed) { return trimmed.empty() || trimmed.front() < u'A'; }
// Holds the removal mark "{!0X}".
inline bool holdsRemovalMark(std::u16string_view word) { return word.find(u"{!0X}") != std::u16string_view::npos; }

}  // namespace qm::engine
