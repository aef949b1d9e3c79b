// The process-wide shared property service: named groups of named properties
// holding Variant values. Groups and properties come into being on first use
// and live until the process ends.
//
// A registry of registries (platform/registry.h), never destroyed.
// Thread safety: every single get or set is atomic; no lock spans several
// calls. Values are immutable and shared: a get returns the very value that a
// set stored (arrays are not copied), and a concurrent set replaces the
// pointer, never the value a reader holds.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"

namespace qm {

class SharedStore {
 public:
  static SharedStore& instance();

  // The stored value, or nullptr when the property was never saved.
  std::shared_ptr<const Variant> get(std::u16string_view group, std::u16string_view name) const;
  // Convenience: a copy of the value (arrays shared), Empty when never saved.
  Variant load(std::u16string_view group, std::u16string_view name) const;
  void save(std::u16string_view group, std::u16string_view name, Variant value);
  // Names of the properties of a group (snapshot), in no particular order.
  std::vector<std::u16string> names(std::u16string_view group) const;

  SharedStore();
  ~SharedStore();
  SharedStore(const SharedStore&) = delete;
  SharedStore& operator=(const SharedStore&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qm
