#include "engine/best/dictionary_source.h"

#include "engine/orthex_checker.h"
#include "platform/shared_store.h"
#include "platform/text.h"

namespace qm::best {

namespace {

// Word buckets are filed under codes 0 to 255; the last part is the ranked text.
constexpr std::size_t kBuckets = 256;

}  // namespace

bool DictionaryVersion::operator==(const DictionaryVersion& other) const {
  if (parts.size() != other.parts.size()) return false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].get() != other.parts[i].get()) return false;
  }
  return true;
}

bool DictionaryVersion::empty() const {
  for (std::size_t i = 0; i < parts.size() && i < kBuckets; ++i) {
    if (parts[i] && parts[i]->isArray() && !parts[i]->array().empty()) return false;
  }
  return true;
}

DictionaryVersion currentVersion(std::u16string_view dictionaryIdentifier) {
  const SharedStore& store = SharedStore::instance();
  DictionaryVersion version;
  version.parts.reserve(kBuckets + 1);
  std::u16string name = u"ORTHEX.";
  name.append(dictionaryIdentifier).append(u".WORDS.");
  const std::size_t stem = name.size();
  for (std::size_t code = 0; code < kBuckets; ++code) {
    name.resize(stem);
    name += text::decimal(static_cast<long long>(code));
    version.parts.push_back(store.get(engine::kGroup, name));
  }
  std::u16string ranked = u"ORTHEX.";
  ranked.append(dictionaryIdentifier).append(u".RANKED");
  version.parts.push_back(store.get(engine::kGroup, ranked));
  return version;
}

std::vector<std::u16string> versionWords(const DictionaryVersion& version) {
  std::vector<std::u16string> words;
  for (std::size_t i = 0; i < version.parts.size() && i < kBuckets; ++i) {
    const auto& part = version.parts[i];
    if (!part || !part->isArray()) continue;
    for (const Variant& w : part->array()) {
      if (w.isString() && !w.string().empty()) words.push_back(w.string());
    }
  }
  return words;
}

std::u16string_view versionRankedText(const DictionaryVersion& version) {
  if (version.parts.size() <= kBuckets) return {};
  const auto& part = version.parts[kBuckets];
  if (!part || !part->isString()) return {};
  return part->string();
}

}  // namespace qm::best
