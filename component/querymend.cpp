#include "component/querymend.h"

#include <exception>

#include "component/query_driver.h"
#include "component/querymend_internal.h"
#include "document/orthex_document.h"
#include "engine/orthex_checker.h"
#include "platform/host.h"
#include "platform/text.h"

namespace qm {

namespace {

constexpr char16_t kComponentSource[] = u"ASPQuerymend";
constexpr char16_t kBannedFile[] = u"banned.txt";

// Registers the class with the host when the library is loaded.
[[maybe_unused]] const bool registered = [] {
  host::registerClass(kProgId, [] { return std::static_pointer_cast<void>(std::make_shared<Querymend>()); });
  return true;
}();

}  // namespace

Querymend::Querymend() : Querymend(Variant(host::dictionaryFolder())) {}

Querymend::Querymend(const Variant& dictionaryFolder) : impl_(std::make_unique<Impl>()) {
  impl_->objChecker = std::make_unique<engine::OrthexChecker>();
  impl_->objDocument = std::make_unique<document::OrthexDocument>();
  impl_->objDocument->SpellEngine(impl_->objChecker.get());
  impl_->objChecker->DictionaryPath(dictionaryFolder);
  impl_->objChecker->UnSafeWords(Variant(kBannedFile));
  setLanguages(Variant(u"ALL"));
}

Querymend::~Querymend() = default;

Variant Querymend::getLanguagesAsArray() { return Variant::fromStrings(impl_->objChecker->ListDictionaries()); }

Variant Querymend::setLanguages(const Variant& strLanguageString) {
  impl_->strLanguageSelection = text::replaceAll(strLanguageString.toText(), u" ", u"");
  const std::u16string& selection = impl_->strLanguageSelection.string();
  impl_->objChecker->clearDictionaries();

  std::vector<std::u16string> names;
  const std::u16string upper = text::toUpper(selection);
  if (upper == u"ALL") {
    names = impl_->objChecker->ListDictionaries();
  } else if (upper != u"NONE") {
    names = text::split(selection, u",");
  }
  // An error ends the selection at that name; those before it stay selected.
  for (const auto& name : names) impl_->objChecker->AddDictionary(text::trim(name));
  return {};
}

Variant Querymend::getCustomDictionaryModifiedDate(const Variant& strDict) {
  return impl_->objChecker->getCustomDictionaryModifiedDate(strDict);
}

Variant Querymend::getSuggestionString(const Variant& strInput) {
  return Variant(impl_->correctQuery(strInput, u"STRING").toText());
}

Variant Querymend::getSafeQuery(const Variant& strInput) { return Variant(impl_->safeQuery(strInput)); }

Variant Querymend::addCustomDictionary(const Variant& strDictionary) {
  // A page may add its word list on every request; a file that is missing or
  // being rewritten must not take the page down, so failures are dropped
  // after one retry.
  Variant name = strDictionary;
  const auto attempt = [&]() -> bool {
    try {
      if (!name.isArray()) name = Variant(name.toText());
      impl_->objChecker->addCustomDictionary(name);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  if (!attempt()) attempt();
  return Variant(true);
}

Variant Querymend::addCustomDictionaryFromArray(const Variant& strID, const Variant& arrWordsArray,
                                                const Variant& binOverWrite) {
  if (arrWordsArray.isArray()) impl_->objChecker->LoadDictArrayCustom_From_Array(strID, arrWordsArray, binOverWrite);
  return {};
}

Variant Querymend::setBannedWords(const Variant& arrWordsArray) {
  if (!arrWordsArray.isArray()) {
    raise(102, kComponentSource, u"Array expected for setBannedWords(arrWordsArray).");
  }
  impl_->objChecker->UnSafeWords(arrWordsArray);
  return {};
}

Variant Querymend::getSuggestionArray(const Variant& strInput, const Variant& intMax) {
  impl_->intMaxResults = Variant(query::resultLimit(intMax));
  Variant r = impl_->correctQuery(strInput, u"TOP");
  if (!r.isArray() || r.array().empty()) return Variant(Array{});
  return Variant(Array(r.array()));
}

Variant Querymend::Impl::correctQuery(const Variant& strInput, std::u16string_view mode) {
  objChecker->ignoreCaseMistakes(true);
  objChecker->ignoreAllCaps(true);
  objChecker->IgnoreNumeric(true);
  objChecker->IgnoreEmailAddresses(true);
  objChecker->IgnoreWebAddresses(true);
  objChecker->newLineNewSentance(false);

  const std::u16string input = strInput.toText();
  objDocument->Text(input);
  std::vector<std::u16string> tokens = objDocument->Tokens();

  const query::Alternatives table = query::collectAlternatives(
      tokens, [this](std::u16string_view token) { return objChecker->SpellCheck(token); },
      [this](std::u16string_view token) { return objChecker->Suggestions(token); });

  if (text::toUpper(mode) == u"TOP") {
    const auto combos = rankCombinations(table, intMaxResults);
    std::vector<std::u16string> alt = query::spellCombinations(combos, table);
    const bool changed = query::queryChanged(alt, input);
    binQueryChanged = changed;
    if (!changed) return Variant(Array{});
    return Variant::fromStrings(std::move(alt));
  }
  return Variant(query::correctedString(tokens, input));
}

std::u16string Querymend::Impl::safeQuery(const Variant& strInput) {
  objChecker->ignoreCaseMistakes(false);
  objChecker->ignoreAllCaps(true);
  objChecker->IgnoreNumeric(true);
  objChecker->IgnoreEmailAddresses(true);
  objChecker->IgnoreWebAddresses(true);
  objChecker->newLineNewSentance(false);

  objDocument->Text(strInput.toText());
  return query::safeWords(objDocument->Words(),
                          [this](std::u16string_view word) { return objChecker->SpellCheck(word); });
}

std::vector<std::vector<int>> Querymend::Impl::rankCombinations(const std::vector<std::vector<std::u16string>>& alternatives,
                                                          Variant& limit) {
  long asked = query::resultLimit(limit);
  auto combos = query::rankCombinations(alternatives, asked);
  limit = Variant(asked);
  return combos;
}

bool Querymend::Impl::isNewCombination(const std::vector<int>& vector, const std::vector<std::vector<int>>& list) {
  return query::isNewCombination(vector, list);
}

bool Querymend::Impl::isCombinationInRange(const std::vector<int>& vector,
                                     const std::vector<std::vector<std::u16string>>& alternatives) {
  return query::isCombinationInRange(vector, alternatives);
}

long Querymend::Impl::sumOfArray(const std::vector<int>& value) { return query::sumOfArray(value); }

namespace internal {

void setQueryOptions(engine::OrthexChecker& engine) {
  engine.ignoreCaseMistakes(true);
  engine.ignoreAllCaps(true);
  engine.IgnoreNumeric(true);
  engine.IgnoreEmailAddresses(true);
  engine.IgnoreWebAddresses(true);
  engine.newLineNewSentance(false);
}

bool checkWord(Querymend& q, std::u16string_view word) {
  engine::OrthexChecker& engine = Access::engine(q);
  setQueryOptions(engine);
  return engine.SpellCheck(word);
}

std::vector<std::u16string> suggestWord(Querymend& q, std::u16string_view word) {
  engine::OrthexChecker& engine = Access::engine(q);
  setQueryOptions(engine);
  return engine.Suggestions(word);
}

}  // namespace internal
}  // namespace qm
