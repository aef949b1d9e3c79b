#include "platform/shared_store.h"

#include "platform/registry.h"

namespace qm {

namespace {

// A group's properties; a group is made on first use and never removed.
// One registry (and lock) per group: requests that build one dictionary do
// not stall readers of the properties of another group.
struct Group {
  mutable Registry<Variant> properties;
};

}  // namespace

struct SharedStore::Impl {
  Registry<Group> groups;

  std::shared_ptr<const Group> open(std::u16string_view name) {
    if (auto g = groups.find(name)) return g;
    return groups.publishUnless(name, std::make_shared<const Group>(), [](const Group&) { return true; });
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
  const auto g = impl_->groups.find(group);
  return g ? g->properties.find(name) : nullptr;
}

Variant SharedStore::load(std::u16string_view group, std::u16string_view name) const {
  const auto value = get(group, name);
  return value ? *value : Variant();
}

void SharedStore::save(std::u16string_view group, std::u16string_view name, Variant value) {
  impl_->open(group)->properties.publish(name, std::make_shared<const Variant>(std::move(value)));
}

std::vector<std::u16string> SharedStore::names(std::u16string_view group) const {
  const auto g = impl_->groups.find(group);
  return g ? g->properties.keys() : std::vector<std::u16string>();
}

}  // namespace qm
