/*
 * Builds the text of each dictionary error and raises it through raise with kEngineSource. Each
 * function is declared [[noreturn]], so a caller such as a loader stops at the call.
 */
#include "engine/store/dictionary_errors.h"

#include "platform/error.h"
#include "platform/text.h"

namespace qm::engine {

void raiseLanguageMissing(std::u16string_view name, const std::vector<std::u16string>& installed) {
  // The installed names follow the colon, joined by ", ", so an empty list leaves the text ending
  // in "are :".
  raise(kLanguageMissing, kEngineSource,
        u"Dictionary '" + std::u16string(name) + u"' Does Not Exist. \r\nAvailable dictionaries are :" +
            text::join(installed, u", "));
}

void raiseNoDictionary(std::u16string_view folder) {
  raise(kLanguageMissing, kEngineSource,
        u"No dictionary in " + std::u16string(folder) +
            u": the folder holds no language dictionary (a NAME.dic file) and no custom word list was given.");
}

void raiseCustomDictionaryMissing(std::u16string_view path) {
  raise(kCustomDictionaryMissing, kEngineSource, u"Custom Dictionary  Does Not Exist: \r\n" + std::u16string(path));
}

void raiseDictionaryDamaged(std::u16string_view name) {
  raise(kDictionaryDamaged, kEngineSource, u"Dictionary '" + std::u16string(name) + u"' Is Damaged: no phonetic section.");
}

}  // namespace qm::engine
