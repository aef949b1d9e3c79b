#include "engine/check/bucket_views.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <numeric>
#include <utility>

#include "platform/text.h"

namespace qm::engine {

std::uint64_t SortedWords::prefixOf(std::u16string_view word) {
  // Comparing prefixes as integers orders words as binary order does, except
  // that equal prefixes (including a word shorter than four units against
  // one continuing with U+0000) need the full comparison.
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 4; ++i) prefix = (prefix << 16) | (i < word.size() ? word[i] : 0u);
  return prefix;
}

SortedWords::SortedWords(const Array& bucket, bool lowerCase) {
  std::vector<std::u16string> words;
  words.reserve(bucket.size());
  for (const Variant& entry : bucket) {
    if (!entry.isString()) {
      words.emplace_back();
    } else {
      words.push_back(lowerCase ? text::toLower(entry.string()) : entry.string());
    }
  }
  std::sort(words.begin(), words.end());

  chars_.reserve(std::accumulate(words.begin(), words.end(), std::size_t{0},
                                 [](std::size_t sum, const std::u16string& w) { return sum + w.size(); }));
  entries_.reserve(words.size());
  for (const auto& word : words) {
    entries_.push_back(Entry{prefixOf(word), chars_.size(), word.size()});
    chars_ += word;
  }
}

bool SortedWords::contains(std::u16string_view word) const {
  const std::uint64_t prefix = prefixOf(word);
  const auto found =
      std::lower_bound(entries_.begin(), entries_.end(), word, [&](const Entry& e, std::u16string_view w) {
        if (e.prefix != prefix) return e.prefix < prefix;
        return std::u16string_view(chars_).substr(e.offset, e.length) < w;
      });
  return found != entries_.end() && found->prefix == prefix &&
         std::u16string_view(chars_).substr(found->offset, found->length) == word;
}

namespace {

struct ViewEntry {
  // Tells a live bucket from a new one that the allocator placed at the
  // address of a dead one.
  std::weak_ptr<const Array> source;
  std::shared_ptr<const SortedWords> view;
};

class ViewCache {
 public:
  using Key = std::pair<const Array*, ViewCase>;

  std::shared_ptr<const SortedWords> find(const ArrayPtr& bucket, ViewCase viewCase) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(Key{bucket.get(), viewCase});
    if (it == entries_.end() || it->second.source.lock() != bucket) return nullptr;
    return it->second.view;
  }

  // Returns the view to use: one stored meanwhile by another thread wins.
  std::shared_ptr<const SortedWords> insert(const ArrayPtr& bucket, ViewCase viewCase,
                                            std::shared_ptr<const SortedWords> view) {
    std::lock_guard lock(mutex_);
    ViewEntry& entry = entries_[Key{bucket.get(), viewCase}];
    if (entry.view && entry.source.lock() == bucket) return entry.view;
    entry = ViewEntry{bucket, std::move(view)};
    auto kept = entry.view;
    pruneIfGrown();
    return kept;
  }

 private:
  // Rebuilt dictionaries leave views of buckets no one holds; sweep them out
  // whenever the map has doubled since the last sweep, so the cost stays
  // amortised constant per insertion and the map never outgrows twice the
  // live buckets.
  void pruneIfGrown() {
    if (entries_.size() < 2 * sizeAfterPrune_) return;
    std::erase_if(entries_, [](const auto& item) { return item.second.source.expired(); });
    sizeAfterPrune_ = std::max(entries_.size(), kMinPruneSize);
  }

  static constexpr std::size_t kMinPruneSize = 1024;
  std::mutex mutex_;
  std::map<Key, ViewEntry> entries_;
  std::size_t sizeAfterPrune_ = kMinPruneSize;
};

ViewCache& viewCache() {
  static ViewCache* cache = new ViewCache;  // never destroyed: engines may outlive static destruction
  return *cache;
}

}  // namespace

std::shared_ptr<const SortedWords> bucketView(const ArrayPtr& bucket, ViewCase viewCase) {
  ViewCache& cache = viewCache();
  if (auto view = cache.find(bucket, viewCase)) return view;
  // Built outside the lock: a large bucket takes a while, and other threads
  // may meanwhile use the views of other buckets.
  auto view = std::make_shared<const SortedWords>(*bucket, viewCase == ViewCase::Lower);
  return cache.insert(bucket, viewCase, std::move(view));
}

}  // namespace qm::engine
