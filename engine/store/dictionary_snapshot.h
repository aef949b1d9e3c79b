// A dictionary as lookups read it: every word and phonetic bucket of one
// build, published at once under the dictionary's identifier.
//
// A rebuild publishes a new snapshot beside the old one; an engine takes one
// snapshot per selected dictionary and reads all of its buckets, phonetic
// entries and word references from it, so a request sees one build or the
// other, never phonetic references of one resolved against the words of
// another. Snapshots are immutable and share their bucket arrays with the
// store's bucket properties, so publishing copies no word.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "platform/variant.h"

namespace qm::engine {

struct DictionarySnapshot {
  // Indexed by bucket code; null where the build has no word (or entry).
  std::array<ArrayPtr, 256> words;
  std::array<ArrayPtr, 256> phonetic;
};
using SnapshotPtr = std::shared_ptr<const DictionarySnapshot>;

// The snapshot last published for an identifier, null when none was.
SnapshotPtr publishedSnapshot(std::u16string_view id);
// Replaces the identifier's snapshot in one step.
void publishSnapshot(std::u16string_view id, SnapshotPtr snapshot);
// Publishes an empty snapshot for every identifier id that has one and whose
// property stem "ORTHEX." id begins with `prefix`.
void emptySnapshotsByPrefix(std::u16string_view prefix);

}  // namespace qm::engine
