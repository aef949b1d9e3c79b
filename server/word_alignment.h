// Which words of a query a correction replaced, dropped or kept.
//
// The component answers a corrected query as one string; a search page needs
// more: which words to highlight in the answer and where they stood in what
// the visitor typed. alignWords recovers that from the two strings alone, by
// cutting both into words and aligning the two word sequences with the
// cheapest monotone edit: a query word is kept (same text), replaced by one
// answer word, replaced by two or three (a run-together "inthe" becoming
// "in the"), or dropped (a misspelt word without suggestions). An answer word
// that no query word accounts for is added to the replacement of its
// neighbour, so every answer word belongs to exactly one query word.
//
// A word is a run of characters that are neither blanks, line breaks, tabs,
// hyphens nor punctuation; an apostrophe between two letters stays inside a
// word ("don't"). Offsets count UTF-16 code units, as JavaScript strings do.
//
// Cost: the alignment is a dynamic programme over both word lists, bounded by
// kMaxCells; longer inputs take a linear greedy pass instead, so the work per
// call stays bounded whatever the query.
//
// Pure functions, thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm::server {

struct WordSpan {
  std::size_t start = 0;  // offset of the first code unit
  std::size_t end = 0;    // offset past the last code unit
};

// The words of a text, in order.
std::vector<WordSpan> splitWords(std::u16string_view text);

struct WordChange {
  enum class Kind { Kept, Replaced, Dropped };
  Kind kind = Kind::Kept;
  WordSpan query;      // the word in the query
  WordSpan corrected;  // its replacement in the answer (empty, at the place it would stand, when dropped)
};

// Most cells the dynamic programme may fill before the greedy pass takes over.
inline constexpr std::size_t kMaxCells = 1 << 18;

// One change per word of `query`, in order. `corrected` is the full corrected
// query (not "" for "nothing to correct": pass the query itself then).
std::vector<WordChange> alignWords(std::u16string_view query, std::u16string_view corrected);

const char* kindName(WordChange::Kind kind);

}  // namespace qm::server
