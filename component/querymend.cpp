#include "component/querymend.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <string>

#include "component/query_driver.h"
#include "component/querymend_internal.h"
#include "document/orthex_document.h"
#include "engine/orthex_checker.h"
#include "engine/store/dictionary_errors.h"
#include "platform/host.h"
#include "platform/text.h"

namespace qm {

namespace {

constexpr char16_t kBannedFile[] = u"banned.txt";

// Registers the class with the host when the library is loaded.
[[maybe_unused]] const bool registered = [] {
  host::registerClass(kProgId, [] { return std::static_pointer_cast<void>(std::make_shared<Querymend>()); });
  return true;
}();

// Runs one public call; an allocation that fails anywhere in it reaches the
// caller as the library's error 7, like every other failure.
template <typename Call>
auto guarded(Call&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    raise(kOutOfMemory, kComponentSource, u"Out of memory");
  }
}

// A limit as a setter takes it: a whole number of at least 1.
long checkedLimit(long value, std::u16string_view name) {
  if (value < 1 || value > 2147483647L) {
    raise(kInvalidArgument, kComponentSource, std::u16string(name) + u" takes a whole number from 1 to 2147483647.");
  }
  return value;
}

long limitValue(const Variant& value, std::u16string_view name) {
  double d = NAN;
  try {
    if (!value.isEmpty() && !value.isNull() && !value.isArray()) d = value.toNumber();
  } catch (const Error&) {
    // Text that reads as no number: refused below like any other bad value.
  }
  if (!(d >= 1 && d <= 2147483647.0) || std::floor(d) != d) return checkedLimit(0, name);
  return static_cast<long>(d);
}

QueryLimits checkedLimits(const QueryLimits& limits) {
  checkedLimit(limits.maxQueryLength, u"setMaxQueryLength");
  checkedLimit(limits.maxResultSize, u"setMaxResultSize");
  checkedLimit(limits.maxSuggestionWork, u"setMaxSuggestionWork");
  return limits;
}

// A mode's name: true for "best", false for "classic" (any case, blanks
// around ignored); any other raises 5.
bool bestModeNamed(const Variant& strMode) {
  const std::u16string mode = text::toLower(text::trim(strMode.toText()));
  if (mode == u"best") return true;
  if (mode != u"classic") {
    raise(kInvalidArgument, kComponentSource, u"Unknown mode '" + strMode.toText() + u"': use classic or best.");
  }
  return false;
}

// The folder a configuration names, or the host's.
std::u16string folderOf(const Configuration& configuration) {
  return configuration.dictionaryFolder.empty() ? host::dictionaryFolder() : configuration.dictionaryFolder;
}

}  // namespace

Querymend::Querymend() {
  guarded([&] { construct(Variant(host::dictionaryFolder()), Variant(u"ALL")); });
}

Querymend::Querymend(const Variant& dictionaryFolder) {
  guarded([&] { construct(dictionaryFolder, Variant(u"ALL")); });
}

Querymend::Querymend(const Variant& dictionaryFolder, const Variant& languages) {
  guarded([&] { construct(dictionaryFolder, languages); });
}

Querymend::Querymend(const Configuration& configuration) {
  guarded([&] {
    // The languages chosen are selected in place of every installed one, so
    // a damaged file outside them does not fail the creation.
    construct(Variant(folderOf(configuration)), Variant(configuration.languages.value_or(u"ALL")));
    for (const auto& file : configuration.customDictionaries) addCustomDictionary(Variant(file));
    if (configuration.bannedWords) impl_->objChecker->UnSafeWords(Variant::fromStrings(*configuration.bannedWords));
    impl_->binBestMode = bestModeNamed(Variant(configuration.mode));
    impl_->limits = checkedLimits(configuration.limits);
  });
}

Querymend::~Querymend() = default;

void Querymend::validate(const Configuration& configuration) {
  guarded([&] {
    bestModeNamed(Variant(configuration.mode));
    checkedLimits(configuration.limits);
    engine::OrthexChecker checker;
    checker.DictionaryPath(Variant(folderOf(configuration)));
    // Lists the folder: 76 when it does not exist.
    const bool noLanguage = checker.ListDictionaries().empty();
    if (configuration.requireDictionary && noLanguage && configuration.customDictionaries.empty()) {
      engine::raiseNoDictionary(checker.DictionaryPath());
    }
    for (const auto& file : configuration.customDictionaries) {
      const std::u16string path =
          engine::OrthexChecker::ResolveDictionaryPath(checker.DictionaryPath() + text::toUpper(text::trim(file)));
      if (!engine::OrthexChecker::FileExists(path)) engine::raiseCustomDictionaryMissing(path);
    }
  });
}

void Querymend::construct(const Variant& dictionaryFolder, const Variant& languages) {
  impl_ = std::make_unique<Impl>();
  impl_->objChecker = std::make_unique<engine::OrthexChecker>();
  impl_->objDocument = std::make_unique<document::OrthexDocument>();
  impl_->objDocument->SpellEngine(impl_->objChecker.get());
  impl_->objChecker->DictionaryPath(dictionaryFolder);
  impl_->objChecker->UnSafeWords(Variant(kBannedFile));
  impl_->selectLanguages(languages);
}

Variant Querymend::getLanguagesAsArray() {
  return guarded([&] { return Variant::fromStrings(impl_->objChecker->ListDictionaries()); });
}

Variant Querymend::setLanguages(const Variant& strLanguageString) {
  return guarded([&] { return impl_->selectLanguages(strLanguageString); });
}

Variant Querymend::getCustomDictionaryModifiedDate(const Variant& strDict) {
  return guarded([&] { return impl_->objChecker->getCustomDictionaryModifiedDate(strDict); });
}

Variant Querymend::getSuggestionString(const Variant& strInput) {
  return guarded([&] { return Variant(impl_->correctQuery(strInput, u"STRING").toText()); });
}

Variant Querymend::getSafeQuery(const Variant& strInput) {
  return guarded([&] { return Variant(impl_->safeQuery(strInput)); });
}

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
  return guarded([&] {
    if (arrWordsArray.isArray()) impl_->objChecker->LoadDictArrayCustom_From_Array(strID, arrWordsArray, binOverWrite);
    return Variant();
  });
}

Variant Querymend::setBannedWords(const Variant& arrWordsArray) {
  if (!arrWordsArray.isArray()) {
    raise(kArrayExpected, kComponentSource, u"Array expected for setBannedWords(arrWordsArray).");
  }
  return guarded([&] {
    impl_->objChecker->UnSafeWords(arrWordsArray);
    return Variant();
  });
}

Variant Querymend::getSuggestionArray(const Variant& strInput, const Variant& intMax) {
  return guarded([&] {
    impl_->intMaxResults = Variant(query::resultLimit(intMax));
    Variant r = impl_->correctQuery(strInput, u"TOP");
    if (!r.isArray() || r.array().empty()) return Variant(Array{});
    return r;
  });
}

Variant Querymend::getMaxQueryLength() const { return Variant(impl_->limits.maxQueryLength); }
Variant Querymend::setMaxQueryLength(const Variant& intChars) {
  impl_->limits.maxQueryLength = limitValue(intChars, u"setMaxQueryLength");
  return {};
}
Variant Querymend::getMaxResultSize() const { return Variant(impl_->limits.maxResultSize); }
Variant Querymend::setMaxResultSize(const Variant& intChars) {
  impl_->limits.maxResultSize = limitValue(intChars, u"setMaxResultSize");
  return {};
}
Variant Querymend::getMaxSuggestionWork() const { return Variant(impl_->limits.maxSuggestionWork); }
Variant Querymend::setMaxSuggestionWork(const Variant& intUnits) {
  impl_->limits.maxSuggestionWork = limitValue(intUnits, u"setMaxSuggestionWork");
  return {};
}

Variant Querymend::Impl::selectLanguages(const Variant& strLanguageString) {
  strLanguageSelection = text::replaceAll(strLanguageString.toText(), u" ", u"");
  const std::u16string& selection = strLanguageSelection.string();
  objChecker->clearDictionaries();

  std::vector<std::u16string> names;
  const std::u16string upper = text::toUpper(selection);
  if (upper == u"ALL") {
    names = objChecker->ListDictionaries();
  } else if (upper != u"NONE") {
    names = text::split(selection, u",");
  }
  // An error ends the selection at that name; those before it stay selected.
  for (const auto& name : names) objChecker->AddDictionary(text::trim(name));
  return {};
}

std::vector<LanguageFailure> Querymend::selectLoadableLanguages() {
  return guarded([&] {
    engine::OrthexChecker& engine = *impl_->objChecker;
    engine.clearDictionaries();
    std::vector<LanguageFailure> failures;
    std::u16string selected;
    for (const auto& name : engine.ListDictionaries()) {
      try {
        engine.AddDictionary(name);
        if (!selected.empty()) selected += u',';
        selected += name;
      } catch (const Error& e) {
        // The engine lists a name before loading it; a name that failed
        // leaves the selection as it was.
        auto& list = engine.arrDictionaryList;
        if (!list.empty() && list.back() == name) list.pop_back();
        failures.push_back({name, e});
      }
    }
    impl_->strLanguageSelection = Variant(selected);
    return failures;
  });
}

void Querymend::Impl::loadQuery(std::u16string_view input) {
  if (static_cast<double>(input.size()) > static_cast<double>(limits.maxQueryLength)) {
    raise(kQueryTooLong, kComponentSource,
          u"Query too long: " + text::decimal(static_cast<long long>(input.size())) + u" characters, the limit is " +
              text::decimal(limits.maxQueryLength) + u".");
  }
  objDocument->Text(input);
  if (objDocument->TextCutShort()) {
    raise(kQueryTooManyTokens, kComponentSource,
          u"Query too long: it holds more words and separators than one query may (" +
              text::decimal(document::kMaxPasses) + u"), and only the whole query can be answered.");
  }
}

static_assert(Querymend::kMaxAlternatives == query::kMaxCombinations);
static_assert(Querymend::kDefaultAlternatives == query::kDefaultResults);

long Querymend::getAlternativesCount(const Variant& intMax) {
  return std::clamp<long>(query::resultLimit(intMax), 1, kMaxAlternatives);
}

Variant Querymend::getMode() const { return Variant(impl_->binBestMode ? u"best" : u"classic"); }

Variant Querymend::setMode(const Variant& strMode) {
  impl_->binBestMode = bestModeNamed(strMode);
  return {};
}

QueryLimits Querymend::getLimits() const { return impl_->limits; }
void Querymend::setLimits(const QueryLimits& limits) { impl_->limits = checkedLimits(limits); }

Variant Querymend::checkWord(const Variant& strWord) {
  return guarded([&] {
    impl_->objChecker->startQuery(impl_->binBestMode);
    return Variant(impl_->objChecker->SpellCheck(strWord.toText()));
  });
}

Variant Querymend::getSelectedDictionaries() const {
  return guarded([&] { return Variant::fromStrings(impl_->objChecker->arrDictionaryList); });
}

Variant Querymend::getTokens(const Variant& strText) {
  return guarded([&] {
    impl_->objDocument->Text(strText.toText());
    return Variant::fromStrings(impl_->objDocument->Tokens());
  });
}

Variant Querymend::getDictionaryFolder() const { return Variant(impl_->objChecker->DictionaryPath()); }

Variant Querymend::phoneticKey(const Variant& strWord) {
  return guarded([&] { return Variant(engine::OrthexChecker::PhoneticKey(strWord.toText())); });
}

Variant Querymend::similarityScore(const Variant& strCandidate, const Variant& strTypo) {
  return guarded(
      [&] { return Variant(engine::OrthexChecker::scoreCandidate(strCandidate.toText(), strTypo.toText())); });
}

Variant Querymend::defaultDictionaryFolder() {
  return guarded([] { return Variant(host::dictionaryFolder()); });
}

Variant Querymend::getWordSuggestions(const Variant& strWord) {
  return guarded([&] {
    const std::u16string word = strWord.toText();
    // Under the options of the query calls, so a word's suggestions are those
    // its query gets, whatever call came before. Each call is its own piece
    // of work, as each query is: charged against what a previous call spent,
    // a run of words would end in error 112.
    impl_->objChecker->startQuery(impl_->binBestMode);
    impl_->startSuggestionWork();
    return Variant::fromStrings(impl_->objChecker->querySuggestions(word));
  });
}

void Querymend::Impl::startSuggestionWork() {
  objChecker->startSuggestionWork(static_cast<double>(limits.maxSuggestionWork));
}

Variant Querymend::Impl::correctQuery(const Variant& strInput, std::u16string_view mode) {
  // The best mode checks words in capitals too ("TEH"), and keeps those it
  // cannot correct convincingly, as it keeps every other word.
  objChecker->startQuery(binBestMode);

  const std::u16string input = strInput.toText();
  loadQuery(input);
  std::vector<std::u16string> tokens = objDocument->Tokens();
  startSuggestionWork();

  const std::vector<bool> kept = objChecker->queryTokens(tokens);
  const query::Alternatives table = query::collectAlternativesAt(
      tokens, [this](std::u16string_view token) { return objChecker->queryWordPasses(token); },
      [this](std::size_t at, std::u16string_view token) { return objChecker->querySuggestions(token, at); },
      binBestMode, kept);

  if (text::toUpper(mode) == u"TOP") {
    // The walk runs over the tokens that can change only; the vectors and
    // their order are those of the walk over every token.
    const std::vector<std::size_t> positions = query::variablePositions(table);
    const auto combos = rankCombinations(query::restrictTo(table, positions), intMaxResults);
    std::vector<std::u16string> alt =
        query::spellRestricted(combos, table, positions, static_cast<std::size_t>(limits.maxResultSize));
    if (!query::queryChanged(alt, input)) return Variant(Array{});
    return Variant::fromStrings(std::move(alt));
  }
  std::u16string corrected = query::correctedString(tokens, input);
  const auto maxResultSize = static_cast<std::size_t>(limits.maxResultSize);
  if (corrected.size() > maxResultSize) query::raiseResultTooLarge(maxResultSize);
  return Variant(std::move(corrected));
}

std::u16string Querymend::Impl::safeQuery(const Variant& strInput) {
  objChecker->Options(engine::CheckOptions::forQueries(objChecker->Options(), false));

  const std::u16string input = strInput.toText();
  loadQuery(input);
  return query::safeWords(objDocument->Words(),
                          [this](std::u16string_view word) { return objChecker->SpellCheck(word); });
}

std::vector<std::vector<int>> Querymend::Impl::rankCombinations(
    const std::vector<std::vector<std::u16string>>& alternatives, Variant& limit) {
  long asked = query::resultLimit(limit);
  auto combos = query::rankCombinations(alternatives, asked);
  limit = Variant(asked);
  return combos;
}

}  // namespace qm
