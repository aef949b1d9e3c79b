// Where the best mode reads a selected dictionary from: the one place that
// knows how the shared store lays a dictionary out. The candidate index is
// built from what this returns, and keyed by it.
//
// A dictionary's content is its words (as stored, in any order) and, for a
// language dictionary, its ranked text (upper-case words each followed by
// "$", most frequent first). Its version is the set of stored values it was
// read from: values in the store are immutable and replaced as a whole, so a
// rebuilt dictionary has a different version, and holding the values keeps
// their identity from being reused. Safe to call from any thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"

namespace qm::best {

struct DictionaryVersion {
  std::vector<std::shared_ptr<const Variant>> parts;
  bool operator==(const DictionaryVersion& other) const;
  // True when the store holds no word at all for the dictionary.
  bool empty() const;
};

DictionaryVersion currentVersion(std::u16string_view dictionaryIdentifier);

// The words of a version (its buckets in order), and its ranked text ("" when
// it has none). The text view lives as long as the version.
std::vector<std::u16string> versionWords(const DictionaryVersion& version);
std::u16string_view versionRankedText(const DictionaryVersion& version);

}  // namespace qm::best
