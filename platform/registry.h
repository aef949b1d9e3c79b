// Registry: the one idiom for process-wide state. Immutable values by key,
// each held as a shared_ptr<const Value>:
//
// - Reading: find() copies the pointer under a shared lock; the reader then
//   uses the value with no lock at all, for as long as it holds it.
// - Replacing: publish() swaps the pointer under the exclusive lock; the
//   value replaced (and anything erased) is freed after the lock is
//   released, by its last holder, so no reader waits on a large destruction.
// - Building: always outside the registry's lock, so readers of other keys
//   never wait on a build. getOrBuild() builds under the registry's build
//   mutex, one build at a time: a request that needs a value being built
//   waits for it instead of building a second copy (the values are large).
// - Lifetime: a registry is made on first use and never destroyed
//   (processWide()), since request threads may still read one while the
//   process runs its static destructors.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace qm {

template <typename Value, typename Key = std::u16string, typename Hash = text::Hash,
          typename Equal = std::equal_to<>>
class Registry {
 public:
  using Ptr = std::shared_ptr<const Value>;

  // The registry of this type and Tag for the whole process (a Tag tells
  // apart registries of the same types).
  template <typename Tag>
  static Registry& processWide() {
    static Registry* const registry = new Registry();
    return *registry;
  }

  // The value of a key, or null.
  template <typename K>
  Ptr find(const K& key) const {
    std::shared_lock guard(lock_);
    const auto it = map_.find(key);
    return it == map_.end() ? nullptr : it->second;
  }

  // Sets the value of a key in one step (null erases it).
  template <typename K>
  void publish(const K& key, Ptr value) {
    {
      std::unique_lock guard(lock_);
      if (!value) {
        const auto it = map_.find(key);
        if (it == map_.end()) return;
        value = std::move(it->second);
        map_.erase(it);
      } else {
        auto [it, added] = map_.try_emplace(Key(key), value);
        if (added) return;
        it->second.swap(value);
      }
    }
    // `value` holds the replaced one: released here, outside the lock.
  }

  // Publishes `value` unless the key already holds a value `keep` accepts;
  // returns the value the key holds afterwards (another thread's may win).
  template <typename K, typename Keep>
  Ptr publishUnless(const K& key, Ptr value, Keep keep) {
    {
      std::unique_lock guard(lock_);
      auto [it, added] = map_.try_emplace(Key(key), value);
      if (!added) {
        if (it->second && keep(*it->second)) return it->second;
        it->second.swap(value);
      }
      return it->second;
    }
  }

  // The key's value when `current` accepts it, else one made by `build`
  // (which may return null: nothing is stored then), built outside the lock
  // and one build at a time. `build` gets the value it replaces, if any,
  // released first when `releaseFirst` says so (memory before speed).
  template <typename K, typename Current, typename Build>
  Ptr getOrBuild(const K& key, Current current, Build build, bool releaseFirst = false) {
    if (Ptr found = find(key); found && current(*found)) return found;
    std::lock_guard building(buildLock_);
    if (Ptr found = find(key); found && current(*found)) return found;
    if (releaseFirst) publish(key, nullptr);
    Ptr built = build();
    if (built) publish(key, built);
    return built;
  }

  // Replaces each value `change` returns a new one for (null: unchanged);
  // the replaced values are released after the lock.
  template <typename Change>
  void replaceEach(Change change) {
    std::vector<Ptr> replaced;
    {
      std::unique_lock guard(lock_);
      for (auto& [key, value] : map_) {
        if (Ptr fresh = change(key, value)) {
          replaced.push_back(std::move(value));
          value = std::move(fresh);
        }
      }
    }
  }

  // Erases every entry `dead` says is no longer of use.
  template <typename Dead>
  void eraseIf(Dead dead) {
    std::vector<Ptr> erased;
    std::unique_lock guard(lock_);
    for (auto it = map_.begin(); it != map_.end();) {
      if (dead(it->first, it->second)) {
        erased.push_back(std::move(it->second));
        it = map_.erase(it);
      } else {
        ++it;
      }
    }
    guard.unlock();
  }

  std::size_t size() const {
    std::shared_lock guard(lock_);
    return map_.size();
  }

  std::vector<Key> keys() const {
    std::shared_lock guard(lock_);
    std::vector<Key> out;
    out.reserve(map_.size());
    for (const auto& entry : map_) out.push_back(entry.first);
    return out;
  }

  Registry() = default;
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

 private:
  mutable std::shared_mutex lock_;
  std::mutex buildLock_;
  std::unordered_map<Key, Ptr, Hash, Equal> map_;
};

}  // namespace qm
