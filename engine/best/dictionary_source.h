// Where the best mode reads a selected dictionary from: the one place that
// knows how the engine publishes a dictionary. The candidate index is built
// from what this returns, and keyed by it.
//
// A dictionary's content is its words (the word buckets of the snapshot last
// published for it, in any order) and, for a language dictionary, its ranked
// text (upper-case words each followed by "$", most frequent first), kept in
// the store beside the snapshot. Its version is that snapshot and that ranked
// value: both are immutable and replaced as a whole, so a rebuilt dictionary
// has a different version, and holding them keeps their identity from being
// reused. Telling two versions apart is two pointer comparisons. Safe to call
// from any thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/dictionary_snapshot.h"
#include "platform/variant.h"

namespace qm::best {

struct DictionaryVersion {
  engine::SnapshotPtr snapshot;
  std::shared_ptr<const Variant> ranked;
  bool operator==(const DictionaryVersion& other) const;
  // True when the snapshot holds no word at all for the dictionary.
  bool empty() const;
};

DictionaryVersion currentVersion(std::u16string_view dictionaryIdentifier);
// The version of a snapshot a request took, with the ranked text stored now.
DictionaryVersion versionOf(std::u16string_view dictionaryIdentifier, engine::SnapshotPtr snapshot);

// The words of a version (its buckets in order), and its ranked text ("" when
// it has none). The text view lives as long as the version.
std::vector<std::u16string> versionWords(const DictionaryVersion& version);
std::u16string_view versionRankedText(const DictionaryVersion& version);

}  // namespace qm::best
