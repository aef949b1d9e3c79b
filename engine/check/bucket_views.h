// Search views of stored word buckets.
//
// A stored bucket is an array of Variants, each holding its own string: a
// search by halving over it touches scattered memory at every step. A view
// packs the bucket's words into one buffer, sorted, each with its first four
// code units as one integer, so most steps of a search compare two integers.
//
// The lower-cased view serves case-insensitive lookups. A stored bucket is
// sorted in binary order of its words as written, so its lower-cased entries
// are out of order ("MacDonald" sorts before "Macabre", "macdonald" after
// "macabre") and cannot be searched by halving; the view sorts them again.
//
// Views are made once per process for each stored bucket and shared,
// immutable, like the bucket itself. bucketView may be called from any
// thread; the views it returns are never written after construction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"

namespace qm::engine {

class SortedWords {
 public:
  // The words of `bucket` (elements that are not strings count as ""),
  // lower-cased when asked, sorted in binary order.
  SortedWords(const Array& bucket, bool lowerCase);

  bool contains(std::u16string_view word) const;
  std::size_t size() const { return entries_.size(); }
  std::u16string_view operator[](std::size_t i) const {
    return std::u16string_view(chars_).substr(entries_[i].offset, entries_[i].length);
  }

 private:
  struct Entry {
    std::uint64_t prefix;  // first four code units, big end first, zero-padded
    std::size_t offset;
    std::size_t length;
  };
  static std::uint64_t prefixOf(std::u16string_view word);

  std::u16string chars_;
  std::vector<Entry> entries_;
};

enum class ViewCase { Exact, Lower };

// The view of `bucket` (non-null). Views are keyed by the bucket's identity:
// a bucket that replaces another in the store gets a view of its own, and the
// view of a bucket that no one holds any more is dropped in time.
std::shared_ptr<const SortedWords> bucketView(const ArrayPtr& bucket, ViewCase viewCase);

}  // namespace qm::engine
