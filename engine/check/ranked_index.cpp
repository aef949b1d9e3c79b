#include "engine/check/ranked_index.h"

#include <algorithm>
#include <limits>

#include "engine/store/bucket_cache.h"
#include "platform/registry.h"
#include "platform/shared_store.h"

namespace qm::engine {

namespace {

constexpr char16_t kMark = u'$';

bool isBoundary(char16_t c) { return c == kMark || c == u'\r' || c == u'\n'; }

// FNV-1a over the characters from the last to the first, so the hashes of all
// suffixes of a segment come out one character at a time.
constexpr std::uint64_t kSeed = 14695981039346656037ull;
std::uint64_t extend(std::uint64_t hash, char16_t c) { return (hash ^ c) * 1099511628211ull; }

std::uint16_t tagOf(std::uint64_t hash) { return static_cast<std::uint16_t>(hash >> 48); }

}  // namespace

RankedIndex::RankedIndex(std::u16string_view text) : text_(text) {
  // Offsets are 32-bit; a text beyond that is answered by plain search.
  if (text_.size() >= kFree) return;
  indexed_ = true;
  const auto marks = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), kMark));
  std::size_t capacity = 16;
  while (capacity < marks * 4) capacity *= 2;
  slots_.resize(capacity);

  std::uint32_t segmentStart = 0;
  for (std::uint32_t i = 0; i < text_.size(); ++i) {
    const char16_t c = text_[i];
    if (c == kMark) {
      // Offsets rise, so the first insertion of a suffix is its first occurrence.
      std::uint64_t hash = kSeed;
      const std::uint32_t longest = std::min<std::uint32_t>(i - segmentStart, kMaxSuffix);
      for (std::uint32_t length = 0;; ++length) {
        insert(i, static_cast<std::uint16_t>(length), hash);
        if (length == longest) break;
        hash = extend(hash, text_[i - length - 1]);
      }
    }
    if (isBoundary(c)) segmentStart = i + 1;
  }
}

const RankedIndex::Slot* RankedIndex::find(std::u16string_view word, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.end == kFree) return nullptr;
    if (slot.tag == tagOf(hash) && slot.length == word.size() &&
        text_.substr(slot.end - slot.length, slot.length) == word)
      return &slot;
  }
}

void RankedIndex::insert(std::uint32_t end, std::uint16_t length, std::uint64_t hash) {
  if (find(text_.substr(end - length, length), hash) != nullptr) return;
  if ((used_ + 1) * 10 > slots_.size() * 7) grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at].end != kFree) at = (at + 1) & mask;
  slots_[at] = {end, length, tagOf(hash)};
  ++used_;
}

void RankedIndex::grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.end == kFree) continue;
    std::uint64_t hash = kSeed;
    for (std::uint32_t k = 1; k <= slot.length; ++k) hash = extend(hash, text_[slot.end - k]);
    std::size_t at = hash & mask;
    while (slots_[at].end != kFree) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

std::size_t RankedIndex::firstPosition(std::u16string_view word) const {
  if (!indexed_ || word.size() > kMaxSuffix || std::any_of(word.begin(), word.end(), isBoundary)) {
    std::u16string pattern(word);
    pattern += kMark;
    const auto at = text_.find(pattern);
    return at == std::u16string_view::npos ? 0 : at + 1;
  }
  std::uint64_t hash = kSeed;
  for (auto c = word.rbegin(); c != word.rend(); ++c) hash = extend(hash, *c);
  const Slot* slot = find(word, hash);
  return slot == nullptr ? 0 : slot->end - word.size() + 1;
}

std::shared_ptr<const RankedIndex> RankedIndex::forProperty(std::u16string_view propertyName) {
  std::shared_ptr<const Variant> value = SharedStore::instance().get(kGroup, propertyName);
  if (!value || !value->isString() || value->string().empty()) return nullptr;

  // Ranked texts are few (one per language) and never evicted from the store,
  // so the registry holds one index per property name and no more.
  struct RankedTag {};
  return Registry<RankedIndex>::processWide<RankedTag>().getOrBuild(
      propertyName, [&](const RankedIndex& index) { return index.owner_ == value; },
      [&] {
        auto index = std::make_shared<RankedIndex>(value->string());
        index->owner_ = value;
        return std::shared_ptr<const RankedIndex>(std::move(index));
      });
}

}  // namespace qm::engine
