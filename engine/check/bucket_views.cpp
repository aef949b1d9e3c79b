#include "engine/check/bucket_views.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <utility>

#include "platform/registry.h"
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

using ViewKey = std::pair<const Array*, ViewCase>;
struct ViewKeyHash {
  std::size_t operator()(const ViewKey& key) const noexcept {
    return std::hash<const Array*>{}(key.first) * 2 + static_cast<std::size_t>(key.second == ViewCase::Lower);
  }
};
using Views = Registry<ViewEntry, ViewKey, ViewKeyHash, std::equal_to<ViewKey>>;

// Rebuilt dictionaries leave views of buckets no one holds; they are swept
// out whenever the registry has doubled since the last sweep, so the cost
// stays amortised constant per view and the registry never outgrows twice
// the live buckets.
constexpr std::size_t kMinPruneSize = 1024;
std::atomic<std::size_t> sizeAfterPrune{kMinPruneSize};

void pruneIfGrown(Views& views) {
  if (views.size() < 2 * sizeAfterPrune.load()) return;
  views.eraseIf([](const ViewKey&, const Views::Ptr& entry) { return entry->source.expired(); });
  sizeAfterPrune = std::max(views.size(), kMinPruneSize);
}

}  // namespace

std::shared_ptr<const SortedWords> bucketView(const ArrayPtr& bucket, ViewCase viewCase) {
  struct ViewsTag {};
  Views& views = Views::processWide<ViewsTag>();
  const ViewKey key{bucket.get(), viewCase};
  const auto live = [&](const ViewEntry& entry) { return entry.source.lock() == bucket; };
  if (auto entry = views.find(key); entry && live(*entry)) return entry->view;
  auto entry = views.getOrBuild(key, live, [&] {
    auto view = std::make_shared<const SortedWords>(*bucket, viewCase == ViewCase::Lower);
    return std::make_shared<const ViewEntry>(ViewEntry{bucket, std::move(view)});
  });
  pruneIfGrown(views);
  return entry->view;
}

}  // namespace qm::engine
