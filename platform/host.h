// The host side: creating a component by its programmatic identifier, and the
// folder of the loaded library file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/export.h"

namespace qm::host {

// The folder holding the loaded library file, ending with "/".
std::u16string libraryFolder();
// The dictionary folder a host reports: the environment variable
// QUERYMEND_DICTIONARIES when set (runs of "/" collapsed to one, a "/"
// appended when missing), else
// libraryFolder() + "Dictionaries/" when that folder exists, else the installed
// data folder.
std::u16string dictionaryFolder();

// A registry of creatable classes by programmatic identifier. The component
// registers "ASPQuerymend.Querymend". Thread-safe.
using Factory = std::function<std::shared_ptr<void>()>;
void registerClass(std::u16string_view progId, Factory factory);
// nullptr when no class is registered under progId. Exported: this is how a
// host creates the component by name.
QM_EXPORT std::shared_ptr<void> createObject(std::u16string_view progId);

}  // namespace qm::host
