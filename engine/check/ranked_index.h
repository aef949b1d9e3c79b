// RankedIndex: answers "where does X$ first occur in the ranked text R?"
// without scanning R.
//
// A ranked text lists words, each in upper case and followed by "$"; a word
// counts as ranked wherever its text followed by "$" occurs, also as the tail of
// a longer word, and its rank is the position of the first such occurrence. The
// ranking of every suggestion candidate asks this question, so a plain search
// would cost the length of R per candidate (about a megabyte for a real
// language).
//
// Idea: cut R into segments at every "$", CR and LF. When X holds none of those
// characters, X$ ends at the "$" at offset q exactly when X is a suffix of the
// segment that ends at q. So a hash table from every suffix (up to kMaxSuffix
// characters) of every segment ending in "$" to the first such q answers X in
// one probe. An X that is longer, or holds "$", CR or LF, falls back to the
// plain search, so every answer equals std::u16string_view::find.
//
// Memory: one 8-byte slot per distinct suffix, kept at most 70% full (4 MB
// for a ranked text of 104,000 English words, which have 300,000 distinct
// suffixes). An index is immutable after construction and safe to share
// between threads.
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
  static constexpr std::size_t kMaxSuffix = 64;

  // Indexes `text`, which must outlive the index (`forProperty` keeps the store value
  // it indexes alive).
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
  static constexpr std::uint32_t kFree = 0xFFFFFFFF;
  // A suffix R[end - length, end); end is the offset of its "$".
  struct Slot {
    std::uint32_t end = kFree;
    std::uint16_t length = 0;
    std::uint16_t tag = 0;  // high bits of the hash, to skip most text compares
  };

  const Slot* find(std::u16string_view word, std::uint64_t hash) const;
  void insert(std::uint32_t end, std::uint16_t length, std::uint64_t hash);
  void grow();

  std::u16string_view text_;
  std::shared_ptr<const Variant> owner_;
  bool indexed_ = false;
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace qm::engine
