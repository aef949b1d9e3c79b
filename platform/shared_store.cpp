#include "platform/shared_store.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/text.h"

namespace qm {

namespace {

template <typename V>
using Map = std::unordered_map<std::u16string, V, text::Hash, std::equal_to<>>;

// One lock per group: requests that build one dictionary do not stall
// readers of the properties of another group.
struct Group {
  mutable std::shared_mutex lock;
  Map<std::shared_ptr<const Variant>> properties;
};

}  // namespace

struct SharedStore::Impl {
  mutable std::shared_mutex lock;  // guards `groups` only; groups are never removed
  Map<std::unique_ptr<Group>> groups;

  Group* find(std::u16string_view name) const {
    std::shared_lock guard(lock);
    const auto it = groups.find(name);
    return it == groups.end() ? nullptr : it->second.get();
  }

  Group& open(std::u16string_view name) {
    if (Group* g = find(name)) return *g;
    std::unique_lock guard(lock);
    auto& slot = groups[std::u16string(name)];
    if (!slot) slot = std::make_unique<Group>();
    return *slot;
  }
};

SharedStore& SharedStore::instance() {
  // Never destroyed: request threads may still read the store while the
  // process runs its static destructors.
  static SharedStore* const store = new SharedStore();
  return *store;
}

SharedStore::SharedStore() : impl_(std::make_unique<Impl>()) {}
SharedStore::~SharedStore() = default;

std::shared_ptr<const Variant> SharedStore::get(std::u16string_view group, std::u16string_view name) const {
  const Group* g = impl_->find(group);
  if (!g) return nullptr;
  std::shared_lock guard(g->lock);
  const auto it = g->properties.find(name);
  return it == g->properties.end() ? nullptr : it->second;
}

Variant SharedStore::load(std::u16string_view group, std::u16string_view name) const {
  const auto value = get(group, name);
  return value ? *value : Variant();
}

void SharedStore::save(std::u16string_view group, std::u16string_view name, Variant value) {
  auto fresh = std::make_shared<const Variant>(std::move(value));
  Group& g = impl_->open(group);
  {
    std::unique_lock guard(g.lock);
    auto it = g.properties.find(name);
    if (it == g.properties.end()) {
      g.properties.emplace(std::u16string(name), std::move(fresh));
      return;
    }
    it->second.swap(fresh);
  }
  // `fresh` now holds the replaced value; when this was its last holder it is
  // freed here, outside the lock, so readers never wait on a large array's
  // destruction.
}

std::vector<std::u16string> SharedStore::names(std::u16string_view group) const {
  std::vector<std::u16string> out;
  const Group* g = impl_->find(group);
  if (!g) return out;
  std::shared_lock guard(g->lock);
  out.reserve(g->properties.size());
  for (const auto& [name, value] : g->properties) out.push_back(name);
  return out;
}

}  // namespace qm
