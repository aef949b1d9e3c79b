// Lower-cased views of stored word buckets, for case-insensitive lookups.
//
// A stored bucket is sorted in binary order of its words as written, so its
// lower-cased entries are not in order ("MacDonald" sorts before "Macabre",
// "macdonald" after "macabre") and cannot be searched by halving. A view holds
// the lower-cased entries sorted again; it is made once per process for each
// stored bucket and shared, immutable, like the bucket itself.
//
// Thread safety: loweredView may be called from any thread; the views it
// returns are never written after construction.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/variant.h"

namespace qm::engine {

using LoweredBucket = std::vector<std::u16string>;

// The view of `bucket` (non-null). Views are keyed by the bucket's identity:
// a bucket that replaces another in the store gets a view of its own, and the
// view of a bucket that no one holds any more is dropped in time.
std::shared_ptr<const LoweredBucket> loweredView(const ArrayPtr& bucket);

// The lower-cased, binary-sorted entries of a bucket; elements that are not
// strings count as "". Pure; loweredView caches its result.
LoweredBucket makeLoweredBucket(const Array& bucket);

}  // namespace qm::engine
