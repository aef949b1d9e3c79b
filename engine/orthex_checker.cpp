// The facade's forwarders: each fixed member hands its work to the unit that
// does it, converting between the text forms of the fixed interface and the
// units' own types where the two differ.
#include "engine/orthex_checker.h"

#include "engine/best/best_corrector.h"
#include "engine/store/shared_store_access.h"
#include "platform/shared_store.h"
#include "platform/text.h"

namespace qm::engine {

OrthexChecker::OrthexChecker() = default;
OrthexChecker::~OrthexChecker() = default;

// ----- Shared store; emptying the selection -----

// The store hands out immutable values (arrays are shared, never written
// after construction), so storing and returning the value itself already
// gives every holder an independent copy.
void OrthexChecker::SharedProperySave(std::u16string_view GRP_NAME, std::u16string_view PRP_NAME, Variant myvalue) {
  SharedStore::instance().save(GRP_NAME, PRP_NAME, std::move(myvalue));
}

Variant OrthexChecker::SharedProperyLoad(std::u16string_view GRP_NAME, std::u16string_view PRP_NAME) {
  return SharedStore::instance().load(GRP_NAME, PRP_NAME);
}

// A prefix match despite the name: callers pass "ORTHEX." and an identifier
// and expect every property of that dictionary, whatever its suffix, to go.
Variant OrthexChecker::ClearApplicationVariablesBySuffix(std::u16string_view strSuffix) {
  clearDictionaryProperties(strSuffix);
  return Variant();
}

// Emptying the cache too (see BucketCache::clear).
Variant OrthexChecker::clearDictionaries() {
  arrDictionaryList.clear();
  cache_.clear();
  return Variant();
}

// ----- Selection and bucket cache -----

int OrthexChecker::getDictionaryPosition(std::u16string_view id) const {
  return selectionPosition(arrDictionaryList, id);
}

void OrthexChecker::loadBucket(BucketCell& cell, int position, std::u16string_view dictionaryIdentifier,
                               std::u16string_view section, int code) {
  cache_.load(cell, position, dictionaryIdentifier, section, code);
}

void OrthexChecker::forgetCachedBuckets(int position) { cache_.forget(position); }

// ----- A query's words -----

void OrthexChecker::startQuery(bool bestMode) {
  CheckOptions options = CheckOptions::forQueries(options_, true);
  options.ignoreAllCaps = !bestMode;
  options_ = options;
  bestMode_ = bestMode;
  best_.reset();
  guardedTokens_.clear();
}

best::CorrectorInput OrthexChecker::correctorInput() {
  best::CorrectorInput input;
  for (std::size_t position = 0; position < arrDictionaryList.size(); ++position) {
    input.dictionaries.push_back({arrDictionaryList[position], snapshotAt(static_cast<int>(position))});
  }
  input.bannedLists = {&arrUnSafeWords, &arrFileUnSafeWords};
  return input;
}

best::BestCorrector& OrthexChecker::corrector() {
  if (!best_) best_ = std::make_unique<best::BestCorrector>(correctorInput());
  return *best_;
}

std::vector<bool> OrthexChecker::queryTokens(const std::vector<std::u16string>& tokens) {
  if (!bestMode_) return {};
  guardedTokens_ = best::BestCorrector::guardedTokens(tokens);
  return corrector().keptTokens(tokens);
}

bool OrthexChecker::queryWordPasses(std::u16string_view word) {
  if (!bestMode_) return SpellCheck(word);
  // A word with letters no dictionary file can hold is no misspelling of a
  // dictionary word, and a word a dictionary holds in another case ("asus",
  // "Paris") is what was meant.
  return !best::BestCorrector::storable(word) || SpellCheck(word) || corrector().knownInAnyCase(word);
}

std::vector<std::u16string> OrthexChecker::querySuggestions(std::u16string_view word, std::size_t at) {
  if (!bestMode_) return Suggestions(word);
  // One budget bounds a query in either mode: the best mode's candidate
  // search grows with the word's length as the engine's does.
  chargeSuggestionWork(word.size());
  const bool guarded = at < guardedTokens_.size() && guardedTokens_[at];
  return corrector().suggest(word, best::BestCorrector::kSuggestions, guarded);
}

// ----- Word check -----

bool OrthexChecker::SpellCheck(std::u16string_view word) {
  return check_.check(std::u16string(word), false, true, options_.ignoreCaseMistakes);
}

bool OrthexChecker::binSpellCheck(std::u16string typo, bool Startofsentance, bool binIgnnoreTrailingPunctation,
                                  bool My_ignoreCaseMistakes) {
  return check_.check(std::move(typo), Startofsentance, binIgnnoreTrailingPunctation, My_ignoreCaseMistakes);
}

bool OrthexChecker::wordInDictionary(std::u16string_view word, bool binAnyCase,
                                     std::u16string_view dictionaryIdentifier) {
  return check_.inDictionaryAt(word, binAnyCase, getDictionaryPosition(dictionaryIdentifier));
}

bool OrthexChecker::wordInDictionaryExact(std::u16string_view word, std::u16string_view dictionaryIdentifier) {
  return check_.inDictionaryAt(word, false, getDictionaryPosition(dictionaryIdentifier));
}

bool OrthexChecker::wordInDictionaryAnyCase(std::u16string_view word, std::u16string_view dictionaryIdentifier) {
  return check_.inDictionaryAt(word, true, getDictionaryPosition(dictionaryIdentifier));
}

// ----- Suggestions -----

std::vector<std::u16string> OrthexChecker::Suggestions(std::u16string_view word) {
  // A word that starts with a capital letter is taken to start a sentence.
  const bool startOfSentence =
      !word.empty() && text::toUpper(word.front()) == word.front() && text::toLower(word.front()) != word.front();
  return suggester_.suggest(std::u16string(word), startOfSentence);
}

std::vector<std::u16string> OrthexChecker::ArrSuggest(std::u16string typo, bool BinStartOfSentance) {
  return suggester_.suggest(std::move(typo), BinStartOfSentance);
}

std::u16string OrthexChecker::suggestCapitalised(std::u16string_view word) { return suggester_.capitalised(word); }

std::u16string OrthexChecker::punctuationSplit(std::u16string_view word) {
  std::u16string split;
  switch (suggester_.splitAtPunctuation(word, split)) {
    case PunctuationSplit::Split: return split + u'|';
    case PunctuationSplit::Refused: return u"_NULL_";
    case PunctuationSplit::None: break;
  }
  return {};
}

std::vector<std::u16string> OrthexChecker::editCandidates(std::u16string_view typo) { return Suggester::edits(typo); }

std::u16string OrthexChecker::dictionaryCandidates(const std::vector<std::u16string>& candidates,
                                                   std::u16string_view dictionaryIdentifier) {
  std::vector<Candidate> found;
  suggester_.findInDictionary(candidates, getDictionaryPosition(dictionaryIdentifier), dictionaryIdentifier, found);
  std::u16string out;
  for (const Candidate& candidate : found) out.append(markedText(candidate)).push_back(u'|');
  return out;
}

void OrthexChecker::rankSuggestions(std::vector<std::u16string>& list, std::u16string_view typo) {
  std::vector<Candidate> candidates;
  candidates.reserve(list.size());
  for (const auto& entry : list) candidates.push_back(fromMarkedText(entry));
  suggester_.rank(candidates, typo);
  list.clear();
  for (auto& candidate : candidates) list.push_back(std::move(candidate.word));
}

void OrthexChecker::fnSortDouble(std::vector<double>& aSortby, std::vector<std::u16string>& asortTarget) {
  exchangeSort(aSortby, asortTarget);
}

// ----- Phonetic lookup -----

std::u16string OrthexChecker::PhoneticSuggest(std::u16string_view word, std::u16string_view dictionaryIdentifier) {
  return phonetic_.suggest(word, dictionaryIdentifier);
}

long OrthexChecker::findPhoneticEntry(std::u16string_view key, BucketCell& bucket,
                                      std::u16string_view dictionaryIdentifier) {
  return phonetic_.findEntry(key, bucket, dictionaryIdentifier);
}

std::u16string OrthexChecker::resolveWordRefs(const std::vector<std::u16string>& refs,
                                              std::u16string_view dictionaryIdentifier) {
  return phonetic_.resolveRefs(refs, dictionaryIdentifier);
}

std::u16string OrthexChecker::resolveWordRef(std::u16string_view ref, std::u16string_view dictionaryIdentifier) {
  return phonetic_.resolveRef(ref, dictionaryIdentifier);
}

}  // namespace qm::engine
