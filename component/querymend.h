// Querymend: the public class. Corrects the query a visitor typed into a
// site's search box.
//
//   qm::Querymend qm;                       // selects every installed language
//   qm.getSuggestionString("teh cat");      // -> "the cat"  ("" when nothing to correct)
//   qm.getSuggestionArray("teh cat", 3);    // -> up to 3 alternative queries
//   qm.getSafeQuery("teh cat");             // -> "cat"
//
// Contract: create one instance per request thread and use it from that thread
// only. Instances are cheap: every dictionary is parsed once per process into a
// shared, thread-safe store, so any number of instances may run at once.
// Methods take and return Variants (qm::Variant converts from and to strings,
// numbers and arrays); errors are thrown as qm::Error (number, source,
// description).
#pragma once

#include <memory>
#include <string>

#include "platform/error.h"
#include "platform/variant.h"

namespace qm {

namespace engine {
class OrthexChecker;
}
namespace document {
class OrthexDocument;
}

class Querymend {
 public:
  // Uses the dictionary folder the host reports (see platform/host.h).
  Querymend();
  // Uses the given dictionary folder (ends with "/").
  explicit Querymend(const Variant& dictionaryFolder);
  ~Querymend();
  Querymend(const Querymend&) = delete;
  Querymend& operator=(const Querymend&) = delete;

  Variant getLanguagesAsArray();
  Variant setLanguages(const Variant& strLanguageString);
  Variant getCustomDictionaryModifiedDate(const Variant& strDict);
  Variant getSuggestionString(const Variant& strInput);
  Variant getSafeQuery(const Variant& strInput);
  Variant addCustomDictionary(const Variant& strDictionary);
  Variant addCustomDictionaryFromArray(const Variant& strID, const Variant& arrWordsArray,
                                       const Variant& binOverWrite = Variant());
  Variant setBannedWords(const Variant& arrWordsArray);
  Variant getSuggestionArray(const Variant& strInput, const Variant& intMax = Variant());

  // The engine, for callers that need the single-word check (the command line).
  engine::OrthexChecker& engine() { return *objChecker; }

 private:
  void construct(const Variant& dictionaryFolder);
  Variant correctQuery(const Variant& strInput, std::u16string_view mode);
  std::u16string safeQuery(const Variant& strInput);
  // (See the query driver for these.)
  std::vector<std::vector<int>> rankCombinations(const std::vector<std::vector<std::u16string>>& alternatives,
                                                 Variant& limit);
  static bool isNewCombination(const std::vector<int>& vector, const std::vector<std::vector<int>>& list);
  static bool isCombinationInRange(const std::vector<int>& vector,
                                   const std::vector<std::vector<std::u16string>>& alternatives);
  static long sumOfArray(const std::vector<int>& value);

  Variant strLanguageSelection;
  Variant binQueryChanged = false;
  Variant intMaxResults;
  std::unique_ptr<engine::OrthexChecker> objChecker;
  std::unique_ptr<document::OrthexDocument> objDocument;
};

}  // namespace qm
