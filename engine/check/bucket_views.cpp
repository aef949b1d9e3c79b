#include "engine/check/bucket_views.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/text.h"

namespace qm::engine {

namespace {

struct ViewEntry {
  // Tells a live bucket from a new one that the allocator placed at the
  // address of a dead one.
  std::weak_ptr<const Array> source;
  std::shared_ptr<const LoweredBucket> view;
};

class ViewCache {
 public:
  std::shared_ptr<const LoweredBucket> find(const ArrayPtr& bucket) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(bucket.get());
    if (it == entries_.end() || it->second.source.lock() != bucket) return nullptr;
    return it->second.view;
  }

  // Returns the view to use: an equal one stored meanwhile by another thread wins.
  std::shared_ptr<const LoweredBucket> insert(const ArrayPtr& bucket, std::shared_ptr<const LoweredBucket> view) {
    std::lock_guard lock(mutex_);
    ViewEntry& entry = entries_[bucket.get()];
    if (entry.source.lock() == bucket && entry.view) return entry.view;
    entry = ViewEntry{bucket, std::move(view)};
    pruneIfGrown();
    return entry.view;
  }

 private:
  // Rebuilt dictionaries leave views of buckets no one holds; sweep them out
  // whenever the map has doubled since the last sweep, so the cost stays
  // amortised constant per insertion and the map never outgrows twice the
  // live buckets.
  void pruneIfGrown() {
    if (entries_.size() < 2 * sizeAfterPrune_) return;
    std::erase_if(entries_, [](const auto& item) { return item.second.source.expired(); });
    sizeAfterPrune_ = std::max<std::size_t>(entries_.size(), kMinPruneSize);
  }

  static constexpr std::size_t kMinPruneSize = 512;
  std::mutex mutex_;
  std::unordered_map<const Array*, ViewEntry> entries_;
  std::size_t sizeAfterPrune_ = kMinPruneSize;
};

ViewCache& viewCache() {
  static ViewCache* cache = new ViewCache;  // never destroyed: used until the process ends
  return *cache;
}

}  // namespace

LoweredBucket makeLoweredBucket(const Array& bucket) {
  LoweredBucket lowered;
  lowered.reserve(bucket.size());
  for (const Variant& entry : bucket) {
    lowered.push_back(entry.isString() ? text::toLower(entry.string()) : std::u16string());
  }
  std::sort(lowered.begin(), lowered.end());
  return lowered;
}

std::shared_ptr<const LoweredBucket> loweredView(const ArrayPtr& bucket) {
  ViewCache& cache = viewCache();
  if (auto view = cache.find(bucket)) return view;
  // Built outside the lock: a large bucket takes a while, and other threads
  // may meanwhile use the views of other buckets.
  auto view = std::make_shared<const LoweredBucket>(makeLoweredBucket(*bucket));
  return cache.insert(bucket, std::move(view));
}

}  // namespace qm::engine
