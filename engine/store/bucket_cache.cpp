/*
 * Names the shared-store properties that hold a dictionary's buckets, and keeps a per-engine cache
 * of those buckets that is filled one cell at a time. A cell is read from the snapshot cached for
 * its position when there is one, and from its bucket property only when no build has published a
 * snapshot. forget and clear drop cells and snapshots, so the next load reads again.
 */
#include "engine/store/bucket_cache.h"

#include "engine/store/dictionary_snapshot.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "platform/shared_store.h"
#include "platform/text.h"

namespace qm::engine {

// An empty word goes to bucket 0; any other word goes to the code page byte of its first
// character.
int bucketCode(std::u16string_view word) { return word.empty() ? 0 : codepage::toByte(word.front()); }

std::u16string dictionaryPropertyStem(std::u16string_view id) {
  std::u16string name = u"ORTHEX.";
  name.append(id);
  return name;
}

std::u16string dictionaryProperty(std::u16string_view id, std::u16string_view suffix) {
  std::u16string name = dictionaryPropertyStem(id);
  name.append(suffix);
  return name;
}

// Id "X", section ".WORDS." and code 97 give "ORTHEX.X.WORDS.97".
std::u16string bucketProperty(std::u16string_view id, std::u16string_view section, long long code) {
  std::u16string name = dictionaryProperty(id, section);
  name.append(text::decimal(code));
  return name;
}

int selectionPosition(const Selection& selection, std::u16string_view id) {
  for (std::size_t i = 0; i < selection.size(); ++i) {
    if (selection[i] == id) return static_cast<int>(i);
  }
  return -1;
}

BucketRow& BucketCache::rowAt(std::vector<BucketRow>& rows, int position) {
  const std::size_t size = selection_.size();
  if (position < 0 || static_cast<std::size_t>(position) >= size) {
    raise(kSubscriptOutOfRange, u"Dictionary position " + text::decimal(position) + u" is outside the selection of " +
                                    text::decimal(static_cast<long long>(size)) + u" dictionaries.");
  }
  // Rows grow lazily to the selection's current size and are never shrunk here.
  if (rows.size() < size) rows.resize(size);
  return rows[static_cast<std::size_t>(position)];
}

void BucketCache::load(BucketCell& cell, int position, std::u16string_view id, std::u16string_view section, int code) {
  // A cell is filled at most once; only forget or clear reset it.
  if (cell.loaded) return;
  const bool wordsSection = section == kWordsSection;
  const auto fromSnapshot = [&](const DictionarySnapshot& snapshot) {
    // A code outside 0..255 leaves the bucket null but still marks the cell loaded, so it is not
    // read again.
    if (code >= 0 && static_cast<std::size_t>(code) < kBucketCodes)
      cell.bucket = (wordsSection ? snapshot.words : snapshot.phonetic)[static_cast<std::size_t>(code)];
    cell.loaded = true;
  };

  std::shared_ptr<const DictionarySnapshot>* taken = nullptr;
  if (position >= 0) {
    const auto p = static_cast<std::size_t>(position);
    if (snapshots.size() <= p) snapshots.resize(p + 1);
    taken = &snapshots[p];
    if (*taken) return fromSnapshot(**taken);
  }

  // No snapshot taken yet: read the property, then look for a snapshot. A
  // build publishes its snapshot before it writes any property, so finding
  // none after the read means the property was not written by a build, and
  // the bucket cannot belong to a build other than the snapshot taken later.
  const Variant value = SharedStore::instance().load(kGroup, bucketProperty(id, section, code));
  // A snapshot found after the read wins and the property value is dropped; it is cached unless
  // the position is -1.
  if (auto published = publishedSnapshot(id)) {
    if (taken) *taken = published;
    return fromSnapshot(*published);
  }
  // An array becomes the bucket; the reset value "" or Null leaves it null.
  cell.bucket = value.isArray() ? value.arrayPtr() : nullptr;
  cell.loaded = true;
}

std::shared_ptr<const DictionarySnapshot> BucketCache::snapshotAt(int position, std::u16string_view id) {
  if (position < 0) return publishedSnapshot(id);
  const auto p = static_cast<std::size_t>(position);
  if (snapshots.size() <= p) snapshots.resize(p + 1);
  // A null answer is not remembered: the next call asks publishedSnapshot again.
  if (!snapshots[p]) snapshots[p] = publishedSnapshot(id);
  return snapshots[p];
}

void BucketCache::forget(int position) {
  if (position < 0) return;
  const auto p = static_cast<std::size_t>(position);
  if (p < words.size()) words[p] = BucketRow{};
  if (p < phonetic.size()) phonetic[p] = BucketRow{};
  if (p < snapshots.size()) snapshots[p] = nullptr;
}

void BucketCache::clear() {
  words.clear();
  phonetic.clear();
  snapshots.clear();
}

}  // namespace qm::engine
