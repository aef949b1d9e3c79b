/*
 * Keeps the published dictionary snapshots in one process-wide registry keyed by identifier, so
 * lookups, publishing and emptying in any engine all read and replace the same map.
 */
#include "engine/store/dictionary_snapshot.h"

#include <string>

#include "platform/registry.h"

namespace qm::engine {
namespace {

struct SnapshotsTag {};

Registry<DictionarySnapshot>& registry() { return Registry<DictionarySnapshot>::processWide<SnapshotsTag>(); }

}  // namespace

SnapshotPtr publishedSnapshot(std::u16string_view id) { return registry().find(id); }

void publishSnapshot(std::u16string_view id, SnapshotPtr snapshot) { registry().publish(id, std::move(snapshot)); }

void emptySnapshotsByPrefix(std::u16string_view prefix) {
  // One empty snapshot is built once and handed to every matching identifier.
  const auto empty = std::make_shared<const DictionarySnapshot>();
  registry().replaceEach([&](const std::u16string& id, const SnapshotPtr&) {
    // Matching is on the property stem, so a prefix that also selects store properties picks the
    // same dictionaries.
    return dictionaryPropertyStem(id).starts_with(prefix) ? empty : nullptr;
  });
}

}  // namespace qm::engine
