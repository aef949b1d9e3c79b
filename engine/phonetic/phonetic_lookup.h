// Phonetic lookup: from a misspelt word to the dictionary words filed under
// its key (or under the next greater key of the same bucket).
//
// A PhoneticLookup belongs to one engine and reads that engine's selection
// and bucket cache. Buckets come into the cache at most once per cell, all
// cells of one dictionary from the one snapshot the engine took of it, so an
// entry's references always index the words of its own build.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/bucket_cache.h"

namespace qm::engine {

class PhoneticLookup {
 public:
  PhoneticLookup(const Selection& selection, BucketCache& cache) : selection_(selection), cache_(cache) {}

  // Calls `found` with every word the entry of word's key references in the
  // dictionary `id` at a selection position, in the entry's order; a
  // reference into a bucket that holds no array gives "". Error 9 for a
  // position outside the selection or a damaged entry.
  void forEachWord(std::u16string_view word, int position, std::u16string_view id,
                   const std::function<void(std::u16string_view)>& found);
  // Those words, each followed by "|".
  std::u16string suggest(std::u16string_view word, std::u16string_view id);

  // Index into the bucket, -1 for the empty key, -2 when the bucket holds no array.
  long findEntry(std::u16string_view key, BucketCell& bucket, std::u16string_view id);
  // Each reference's word followed by "|" ("" for a bucket without array).
  std::u16string resolveRefs(const std::vector<std::u16string>& refs, std::u16string_view id);
  // The word, or "" when its bucket holds no array. Error 9 for a damaged reference.
  std::u16string resolveRef(std::u16string_view ref, std::u16string_view id);

 private:
  // The word a reference names in one row of the word cache, null when its
  // bucket holds no array; error 9 for a damaged reference.
  const std::u16string* wordAt(std::u16string_view ref, BucketRow& words, int position, std::u16string_view id);

  const Selection& selection_;
  BucketCache& cache_;
};

}  // namespace qm::engine
