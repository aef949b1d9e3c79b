// The dictionary errors, each text built here once: the engine raises them
// while selecting and loading, and the component's configuration check
// raises the same ones before anything is loaded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::engine {

// 100: a language without a dictionary file; `installed` lists the others.
[[noreturn]] void raiseLanguageMissing(std::u16string_view name, const std::vector<std::u16string>& installed);
// 100: a folder that holds no language dictionary at all.
[[noreturn]] void raiseNoDictionary(std::u16string_view folder);
// 101: a custom dictionary file that does not exist, by its resolved path.
[[noreturn]] void raiseCustomDictionaryMissing(std::u16string_view path);
// 103: a language file without its phonetic section.
[[noreturn]] void raiseDictionaryDamaged(std::u16string_view name);

}  // namespace qm::engine
