#include "engine/store/dictionary_snapshot.h"

#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text.h"

namespace qm::engine {
namespace {

struct Registry {
  std::shared_mutex lock;
  std::unordered_map<std::u16string, SnapshotPtr, text::Hash, std::equal_to<>> byId;
};

Registry& registry() {
  // Never destroyed, like the store: request threads may still read while
  // the process runs its static destructors.
  static Registry* const r = new Registry();
  return *r;
}

}  // namespace

SnapshotPtr publishedSnapshot(std::u16string_view id) {
  Registry& r = registry();
  std::shared_lock guard(r.lock);
  const auto it = r.byId.find(id);
  return it == r.byId.end() ? nullptr : it->second;
}

void publishSnapshot(std::u16string_view id, SnapshotPtr snapshot) {
  Registry& r = registry();
  {
    std::unique_lock guard(r.lock);
    auto it = r.byId.find(id);
    if (it == r.byId.end()) {
      r.byId.emplace(std::u16string(id), std::move(snapshot));
      return;
    }
    it->second.swap(snapshot);
  }
  // `snapshot` holds the replaced one: freed here, outside the lock, when no
  // request holds it any more.
}

void emptySnapshotsByPrefix(std::u16string_view prefix) {
  Registry& r = registry();
  const auto empty = std::make_shared<const DictionarySnapshot>();
  std::vector<SnapshotPtr> replaced;  // freed after the lock is released
  std::unique_lock guard(r.lock);
  for (auto& [id, snapshot] : r.byId) {
    const std::u16string stem = dictionaryPropertyStem(id);
    if (!stem.starts_with(prefix)) continue;
    replaced.push_back(std::move(snapshot));
    snapshot = empty;
  }
}

}  // namespace qm::engine
