// RankedIndex: answers "where does X$ first occur in the ranked text R?"
// without scanning R.
//
// A ranked text lists words, each in upper case and followed by "$"; a word
// counts as ranked wherever its text followed by "$" occurs, also as the tail of
// a longer word, and its rank is the position of the first such occurrence. The
// ranking of every suggestion candidate asks this question, so a plain search
// would cost the length of R per candidate (hundreds of kilobytes for a real
// language). The index answers it in O(|X| log n) for n "$" signs in R.
//
// Idea: X$ ends at the "$" at offset q exactly when X is a suffix of R[l, q),
// where l is just past the last line break before q (X cannot hold CR or LF).
// We keep those tails, capped to kMaxTail characters, sorted by their reversed
// text; the tails that end with X then form one contiguous range, found by
// binary search, and a sparse table gives the smallest q over that range. An X
// longer than the cap, or holding a line break, falls back to the plain search,
// so every answer equals std::u16string_view::find.
//
// An index is immutable after construction and safe to share between threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"

namespace qm::engine {

class RankedIndex {
 public:
  static constexpr std::size_t kMaxTail = 128;

  // Indexes `text`, which must outlive the index (see `forText` for the usual
  // owner, a value of the shared store).
  explicit RankedIndex(std::u16string_view text);

  // The 1-based position of the first occurrence of `word` followed by "$",
  // 0 when there is none (the answer of a plain substring search).
  std::size_t firstPosition(std::u16string_view word) const;

  std::u16string_view text() const { return text_; }

  // The index of the text stored under `propertyName` in the engine's group,
  // built once per stored value and shared process-wide; null when the
  // property holds no string or an empty one. The cached index keeps the value
  // it was built from and is rebuilt when the store holds another value.
  static std::shared_ptr<const RankedIndex> forProperty(std::u16string_view propertyName);

 private:
  struct Tail {
    std::uint32_t begin;  // first character of the (capped) tail
    std::uint32_t end;    // offset of its "$"
  };
  bool tailEndsBefore(const Tail& tail, std::u16string_view reversed) const;
  bool prefixAfter(std::u16string_view reversed, const Tail& tail) const;
  std::uint32_t rangeMinimum(std::size_t from, std::size_t to) const;

  std::u16string_view text_;
  std::shared_ptr<const Variant> owner_;
  std::vector<Tail> tails_;
  // levels_[k][i] = min end over tails_[i, i + 2^k).
  std::vector<std::vector<std::uint32_t>> levels_;
};

}  // namespace qm::engine
