#include "engine/check/ranked_index.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "engine/orthex_checker.h"
#include "platform/shared_store.h"

namespace qm::engine {

namespace {

constexpr char16_t kMark = u'$';

bool isLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

RankedIndex::RankedIndex(std::u16string_view text) : text_(text) {
  // Offsets are 32-bit; a text beyond that is answered by plain search.
  if (text_.size() >= std::numeric_limits<std::uint32_t>::max()) return;

  std::uint32_t lineStart = 0;
  for (std::uint32_t i = 0; i < text_.size(); ++i) {
    const char16_t c = text_[i];
    if (isLineBreak(c)) {
      lineStart = i + 1;
    } else if (c == kMark) {
      const std::uint32_t capped = i >= kMaxTail ? i - static_cast<std::uint32_t>(kMaxTail) : 0;
      tails_.push_back({std::max(lineStart, capped), i});
    }
  }

  // Order by reversed text; equal tails by position, so the order is total.
  std::sort(tails_.begin(), tails_.end(), [this](const Tail& a, const Tail& b) {
    std::uint32_t i = a.end, j = b.end;
    while (i > a.begin && j > b.begin) {
      const char16_t x = text_[--i], y = text_[--j];
      if (x != y) return x < y;
    }
    const bool aDone = i == a.begin, bDone = j == b.begin;
    if (aDone != bDone) return aDone;
    return a.end < b.end;
  });

  const std::size_t n = tails_.size();
  if (n == 0) return;
  levels_.emplace_back(n);
  for (std::size_t i = 0; i < n; ++i) levels_[0][i] = tails_[i].end;
  for (std::size_t width = 2; width <= n; width *= 2) {
    const auto& below = levels_.back();
    std::vector<std::uint32_t> level(n - width + 1);
    for (std::size_t i = 0; i < level.size(); ++i) level[i] = std::min(below[i], below[i + width / 2]);
    levels_.push_back(std::move(level));
  }
}

// reversed(tail) < reversed (lexicographic): the lower_bound order.
bool RankedIndex::tailEndsBefore(const Tail& tail, std::u16string_view reversed) const {
  std::uint32_t i = tail.end;
  for (char16_t r : reversed) {
    if (i == tail.begin) return true;  // a proper prefix sorts first
    const char16_t c = text_[--i];
    if (c != r) return c < r;
  }
  return false;
}

// reversed < reversed(tail) cut to |reversed|: the upper_bound order, so the
// range between the bounds holds exactly the tails that end with the word.
bool RankedIndex::prefixAfter(std::u16string_view reversed, const Tail& tail) const {
  std::uint32_t i = tail.end;
  for (char16_t r : reversed) {
    if (i == tail.begin) return false;
    const char16_t c = text_[--i];
    if (c != r) return r < c;
  }
  return false;
}

std::uint32_t RankedIndex::rangeMinimum(std::size_t from, std::size_t to) const {
  std::size_t level = 0;
  while ((std::size_t{2} << level) <= to - from) ++level;
  const auto& row = levels_[level];
  return std::min(row[from], row[to - (std::size_t{1} << level)]);
}

std::size_t RankedIndex::firstPosition(std::u16string_view word) const {
  const bool indexable = word.size() <= kMaxTail && text_.size() < std::numeric_limits<std::uint32_t>::max() &&
                         std::none_of(word.begin(), word.end(), isLineBreak);
  if (!indexable) {
    std::u16string pattern(word);
    pattern += kMark;
    const auto at = text_.find(pattern);
    return at == std::u16string_view::npos ? 0 : at + 1;
  }
  if (tails_.empty()) return 0;

  char16_t buffer[kMaxTail];
  std::reverse_copy(word.begin(), word.end(), buffer);
  const std::u16string_view reversed(buffer, word.size());

  const auto lo = std::lower_bound(tails_.begin(), tails_.end(), reversed,
                                   [this](const Tail& t, std::u16string_view r) { return tailEndsBefore(t, r); });
  const auto hi = std::upper_bound(lo, tails_.end(), reversed,
                                   [this](std::u16string_view r, const Tail& t) { return prefixAfter(r, t); });
  if (lo == hi) return 0;
  const std::uint32_t end = rangeMinimum(lo - tails_.begin(), hi - tails_.begin());
  return end - word.size() + 1;
}

std::shared_ptr<const RankedIndex> RankedIndex::forProperty(std::u16string_view propertyName) {
  std::shared_ptr<const Variant> value = SharedStore::instance().get(kGroup, propertyName);
  if (!value || !value->isString() || value->string().empty()) return nullptr;

  // Ranked texts are few (one per language) and never evicted from the store,
  // so the cache holds one entry per property name and no more.
  static std::mutex mutex;
  static std::unordered_map<std::u16string, std::shared_ptr<const RankedIndex>> cache;
  const std::u16string key(propertyName);
  {
    std::lock_guard lock(mutex);
    const auto it = cache.find(key);
    if (it != cache.end() && it->second->owner_ == value) return it->second;
  }
  // Built outside the lock: two requests that meet an unindexed text may both
  // build it, which costs time once but never blocks lookups of other texts.
  auto index = std::make_shared<RankedIndex>(value->string());
  index->owner_ = value;
  std::lock_guard lock(mutex);
  cache[key] = index;
  return index;
}

}  // namespace qm::engine
