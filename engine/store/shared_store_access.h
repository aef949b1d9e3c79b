// The dictionaries' properties in the process-wide shared store, beyond what
// SharedStore itself offers.
#pragma once

#include <string_view>

namespace qm::engine {

// Nulls every dictionary property whose name starts with `prefix` ("ORTHEX."
// and an identifier: every property of that dictionary), after emptying the
// snapshots of those dictionaries, as a build publishes its snapshot before it
// writes properties. Properties are never removed, only nulled, so a reader
// that already holds a bucket keeps a valid value.
void clearDictionaryProperties(std::u16string_view prefix);

}  // namespace qm::engine
