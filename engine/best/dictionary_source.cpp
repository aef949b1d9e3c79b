#include "engine/best/dictionary_source.h"

#include "engine/store/bucket_cache.h"
#include "platform/shared_store.h"

namespace qm::best {

bool DictionaryVersion::operator==(const DictionaryVersion& other) const {
  return snapshot.get() == other.snapshot.get() && ranked.get() == other.ranked.get();
}

bool DictionaryVersion::empty() const {
  if (!snapshot) return true;
  for (const ArrayPtr& bucket : snapshot->words) {
    if (bucket && !bucket->empty()) return false;
  }
  return true;
}

DictionaryVersion currentVersion(std::u16string_view dictionaryIdentifier) {
  DictionaryVersion version;
  // A build publishes its snapshot before it stores the ranked text, so the
  // ranked value is read second: a request that falls between the two sees
  // the new words with the earlier (or no) ranked text, and the next request,
  // seeing the new ranked value, builds the index again.
  version.snapshot = engine::publishedSnapshot(dictionaryIdentifier);
  version.ranked =
      SharedStore::instance().get(engine::kGroup, engine::dictionaryProperty(dictionaryIdentifier, u".RANKED"));
  return version;
}

DictionaryVersion versionOf(std::u16string_view dictionaryIdentifier, engine::SnapshotPtr snapshot) {
  DictionaryVersion version;
  version.snapshot = std::move(snapshot);
  version.ranked =
      SharedStore::instance().get(engine::kGroup, engine::dictionaryProperty(dictionaryIdentifier, u".RANKED"));
  return version;
}

std::vector<std::u16string> versionWords(const DictionaryVersion& version) {
  std::vector<std::u16string> words;
  if (!version.snapshot) return words;
  for (const ArrayPtr& bucket : version.snapshot->words) {
    if (!bucket) continue;
    for (const Variant& w : *bucket) {
      if (w.isString() && !w.string().empty()) words.push_back(w.string());
    }
  }
  return words;
}

std::u16string_view versionRankedText(const DictionaryVersion& version) {
  if (!version.ranked || !version.ranked->isString()) return {};
  return version.ranked->string();
}

}  // namespace qm::best
