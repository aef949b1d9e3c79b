// OrthexChecker: the spelling engine behind one component instance.
//
// An engine lives for one request and is used by one thread at a time; nothing
// in it is locked. An engine keeps only its options, banned-word lists, its
// dictionary selection and its bucket cache (with the snapshot it took of each
// selected dictionary). Everything expensive is process-wide, immutable and
// shared by all engines, in six registries of one kind (platform/registry.h:
// values by key, replaced by swap, freed outside the lock, built outside it one
// build at a time, never destroyed):
//   the shared store       platform/shared_store.h        properties by group and name
//                                                         ("ORTHEX_Application": buckets,
//                                                         ranked lists, load marks)
//   snapshots              engine/store/dictionary_snapshot.h  one build of a dictionary
//   failed loads           engine/store/dictionary_select.cpp  a file version that failed
//   bucket views           engine/check/bucket_views.h    sorted views of a bucket
//   ranked indexes         engine/check/ranked_index.h    frequency ranks of a ranked list
//   candidate indexes      engine/best/candidate_index.h  the best mode's index of a dictionary
//
// The class is a facade with the system's fixed member names. The work is
// done by small units, each with its own header, which the engine owns and
// forwards to:
//   BucketCache     engine/store/bucket_cache.h     cached buckets by selection position
//   WordCheck       engine/check/word_check.h       the rules and dictionary lookups of one word
//   Suggester       engine/check/suggestions.h      candidates, ranking, the work budget
//   PhoneticLookup  engine/phonetic/phonetic_lookup.h  words filed under a sound-alike key
// and free functions: the phonetic key, the similarity score, word shapes,
// sorting. Loading and building dictionaries and the word-list setters are
// the engine's own (engine/store/, engine/check/options.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/check/banned_words.h"
#include "engine/check/candidate.h"
#include "engine/check/check_options.h"
#include "engine/check/suggestions.h"
#include "engine/check/word_check.h"
#include "engine/check/word_shapes.h"
#include "engine/phonetic/phonetic_key.h"
#include "engine/phonetic/phonetic_lookup.h"
#include "engine/phonetic/similarity.h"
#include "engine/store/bucket_cache.h"
#include "engine/store/dictionary_format.h"
#include "engine/store/word_sort.h"
#include "platform/variant.h"

namespace qm::best {
class BestCorrector;  // engine/best/best_corrector.h
struct CorrectorInput;
}

namespace qm::engine {

struct DictionarySnapshot;  // engine/store/dictionary_snapshot.h

class OrthexChecker {
 public:
  OrthexChecker();
  ~OrthexChecker();
  OrthexChecker(const OrthexChecker&) = delete;
  OrthexChecker& operator=(const OrthexChecker&) = delete;

  // ===== Shared store and selection (engine/store/shared_store_access.h) =====
  static void SharedProperySave(std::u16string_view GRP_NAME, std::u16string_view PRP_NAME, Variant myvalue);
  static Variant SharedProperyLoad(std::u16string_view GRP_NAME, std::u16string_view PRP_NAME);
  static Variant ClearApplicationVariablesBySuffix(std::u16string_view strSuffix);
  Variant clearDictionaries();
  int getDictionaryPosition(std::u16string_view id) const;
  static int FirstLetterCode(std::u16string_view word) { return bucketCode(word); }
  // Forget this engine's cached buckets of one selection position (after a rebuild).
  void forgetCachedBuckets(int position);
  // Fills a cache cell on first use (see BucketCache::load).
  void loadBucket(BucketCell& cell, int position, std::u16string_view dictionaryIdentifier, std::u16string_view section,
                  int code);
  // The snapshot every read of a selection position comes from (see
  // BucketCache::snapshotAt): the best mode's index is taken of it too.
  std::shared_ptr<const DictionarySnapshot> snapshotAt(int position) {
    return cache_.snapshotAt(position, arrDictionaryList.at(static_cast<std::size_t>(position)));
  }

  std::vector<std::u16string> arrDictionaryList;

 private:
  BucketCache cache_{arrDictionaryList};

 public:
  // The bucket cache's rows, indexed by selection position, grown with the
  // selection.
  std::vector<BucketRow>& arrWordCache = cache_.words;
  std::vector<BucketRow>& arrPhoneticCache = cache_.phonetic;

  // ===== Dictionary files and index building (engine/store/dictionary_build.cpp) =====
  // The separators of a dictionary text (engine/store/dictionary_format.h).
  static constexpr std::u16string_view kSectionSeparator = format::kSectionSeparator;
  static constexpr std::u16string_view kBucketSeparator = format::kBucketSeparator;
  // The folder as text, with runs of "/" made one (see ResolveDictionaryPath).
  void DictionaryPath(const Variant& value);
  const std::u16string& DictionaryPath() const { return strDictionaryPath; }
  // fileIn: a file name (binDirectInputofArray false) or an array of words.
  Variant Build_dictionary(const Variant& fileIn, double intMaxSize, bool binDirectInputofArray);
  static void StoreDictionaryIndex(std::u16string_view section, std::u16string_view key);
  // Publishes both sections of a dictionary text as one snapshot of `id`,
  // then writes its bucket properties (see StoreDictionaryIndex).
  static void StoreDictionary(std::u16string_view id, std::u16string_view wordsSection,
                              std::u16string_view phoneticSection);
  // Dictionary and word-list files larger than this are refused before they
  // are read (error kFileTooLarge).
  static constexpr std::uint64_t kDefaultMaxFileBytes = 128ull << 20;
  std::uint64_t MaxFileBytes() const { return intMaxFileBytes; }
  void MaxFileBytes(std::uint64_t bytes) { intMaxFileBytes = bytes; }
  // The file as text. A file over maxBytes is refused unread; one that
  // changes while it is read is read once more, and refused if it changes
  // again (error kFileChanged), never returned torn.
  static std::u16string ReadTextFile(std::u16string_view path, std::uint64_t maxBytes = kDefaultMaxFileBytes);
  static std::u16string ResolveDictionaryPath(std::u16string_view path);
  static bool FileExists(std::u16string_view path);
  static Date GetFileModifiedDate(std::u16string_view path);
  static void fnSortStrings(std::vector<std::u16string>& list) { sortWords(list); }
  static void RemoveDuplicateWords(std::vector<std::u16string>& list) { removeDuplicateWords(list); }
  // Phonetic key -> entry text (key "#" references joined by "|").
  using PhoneticMap = std::unordered_map<std::u16string, std::u16string>;
  static void AddPhoneticReference(std::u16string_view key, std::u16string_view ref, PhoneticMap& map);

  // ===== Languages and custom dictionaries (engine/store/dictionary_select.cpp) =====
  std::vector<std::u16string> ListDictionaries() const;
  Variant AddDictionary(std::u16string_view DictName);
  Variant addCustomDictionary(const Variant& Filename);
  Variant LoadDictArrayCustom(const Variant& strPath);
  Variant LoadDictArrayCustom_From_Array(const Variant& strID, const Variant& arrArray, const Variant& binOverWrite);
  Variant getCustomDictionaryModifiedDate(const Variant& strDict);
  Variant LoadLanguageDictionary(std::u16string_view name);
  // Stores a Build_dictionary result under id (or nulls id's properties when it
  // is Empty) and drops this engine's cached buckets of id. True when stored.
  bool storeBuiltDictionary(std::u16string_view id, const Variant& built);

  // ===== Options and banned words (engine/check/options.cpp) =====
  // All options at once; the setters below change one field each.
  const CheckOptions& Options() const { return options_; }
  void Options(const CheckOptions& options) { options_ = options; }
  bool ignoreAllCaps() const { return options_.ignoreAllCaps; }
  void ignoreAllCaps(const Variant& inputx) { options_.ignoreAllCaps = inputx.isTrue(); }
  bool ignoreCaseMistakes() const { return options_.ignoreCaseMistakes; }
  void ignoreCaseMistakes(const Variant& inputx) { options_.ignoreCaseMistakes = inputx.isTrue(); }
  bool IgnoreNumeric() const { return options_.ignoreNumeric; }
  void IgnoreNumeric(const Variant& inputx) { options_.ignoreNumeric = inputx.isTrue(); }
  bool IgnoreHTML() const { return options_.ignoreHTML; }
  void IgnoreHTML(const Variant& inputx) { options_.ignoreHTML = inputx.isTrue(); }
  bool IgnoreEmailAddresses() const { return options_.ignoreEmailAddresses; }
  void IgnoreEmailAddresses(const Variant& inputx) { options_.ignoreEmailAddresses = inputx.isTrue(); }
  bool IgnoreWebAddresses() const { return options_.ignoreWebAddresses; }
  void IgnoreWebAddresses(const Variant& inputx) { options_.ignoreWebAddresses = inputx.isTrue(); }
  bool newLineNewSentance() const { return options_.newLineNewSentence; }
  void newLineNewSentance(const Variant& inputx) { options_.newLineNewSentence = inputx.isTrue(); }
  const std::vector<std::u16string>& SafeWords() const { return arrSafeWords; }
  void SafeWords(const Variant& inputx);
  const std::vector<std::u16string>& UnSafeWords() const { return arrUnSafeWords; }
  // A file name (relative to DictionaryPath, or absolute) or an array of words.
  void UnSafeWords(const Variant& inputx);

  std::vector<std::u16string> arrFileUnSafeWords;

  // The mark a custom dictionary's candidates carry in the text forms of
  // dictionaryCandidates and rankSuggestions (engine/check/candidate.h).
  static constexpr std::u16string_view kCustomMark = engine::kCustomMark;

  // ===== Suggestion work budget (SuggestionBudget, engine/check/suggestions.h) =====
  // Suggestions for a word of n characters (1 to 100; longer words get none)
  // cost SuggestionWork(n) units, charged before the work starts; a word that
  // would take the units spent past the limit raises error 112 instead. A
  // limit of 0 sets no bound.
  static double SuggestionWork(std::size_t length) { return SuggestionBudget::work(length); }
  // Starts a new piece of work (one query, or one word's suggestions) under
  // `limit` units, nothing spent yet.
  void startSuggestionWork(double limit) { budget_ = SuggestionBudget{limit, 0}; }
  double suggestionWorkSpent() const { return budget_.spent; }
  // Charges the work of one word of `length` characters, or raises 112.
  void chargeSuggestionWork(std::size_t length) { budget_.charge(length); }

 private:
  SuggestionBudget budget_;

 public:
  // ===== A query's words, in either correction mode =====
  // Starts one query (or one word's suggestions): the check's options for
  // queries (the best mode checks words in capitals too), and the mode the
  // calls below answer in. The best mode's corrector (BestCorrector,
  // engine/best/best_corrector.h) is made on first need, over the selection
  // and banned words of that moment and the snapshots the check reads.
  void startQuery(bool bestMode);
  // The query's tokens, as the document cut them: in the best mode, which
  // are kept as typed whatever they are (a flag per token: the tokens of an
  // entry of a selected dictionary) and which are guarded (shapes typed on
  // purpose); nothing in the classic mode.
  std::vector<bool> queryTokens(const std::vector<std::u16string>& tokens);
  // Whether a word of the query passes: SpellCheck, and in the best mode
  // also a word holding a character no dictionary file can hold, or one a
  // dictionary holds in another case.
  bool queryWordPasses(std::u16string_view word);
  // The suggestions for a word of the query (token `at` of queryTokens, or
  // a word on its own), best first: Suggestions in the classic mode; in the
  // best mode the corrector's, its work charged first as the classic mode
  // charges it.
  std::vector<std::u16string> querySuggestions(std::u16string_view word, std::size_t at = kNoToken);
  static constexpr std::size_t kNoToken = static_cast<std::size_t>(-1);
  // What the best mode's corrector reads of this engine now: the selection
  // with the snapshots the check reads, and the banned words.
  best::CorrectorInput correctorInput();

 private:
  best::BestCorrector& corrector();
  bool bestMode_ = false;
  std::unique_ptr<best::BestCorrector> best_;
  std::vector<bool> guardedTokens_;

 public:
  // ===== Word check (WordCheck, engine/check/word_check.h) =====
  bool SpellCheck(std::u16string_view word);
  bool binSpellCheck(std::u16string typo, bool Startofsentance, bool binIgnnoreTrailingPunctation,
                     bool My_ignoreCaseMistakes);
  bool wordInDictionary(std::u16string_view word, bool binAnyCase, std::u16string_view dictionaryIdentifier);
  bool wordInDictionaryExact(std::u16string_view word, std::u16string_view dictionaryIdentifier);
  bool wordInDictionaryAnyCase(std::u16string_view word, std::u16string_view dictionaryIdentifier);
  // wordInDictionary for the dictionary at a selection position.
  bool wordInDictionaryAt(std::u16string_view word, bool binAnyCase, int position) {
    return check_.inDictionaryAt(word, binAnyCase, position);
  }
  // The shapes of token are free functions (engine/check/word_shapes.h).
  static bool looksNumeric(std::u16string_view word) { return shapes::looksNumeric(word); }
  static bool looksLikeHTML(std::u16string_view word) { return shapes::looksLikeHTML(word); }
  static bool looksLikeEmail(std::u16string_view word) { return shapes::looksLikeEmail(word); }
  static bool looksLikeWebAddress(std::u16string_view word) { return shapes::looksLikeWebAddress(word); }
  static std::u16string capitaliseFirst(std::u16string_view word) { return shapes::capitaliseFirst(word); }

  // ===== Suggestions (Suggester, engine/check/suggestions.h) =====
  std::vector<std::u16string> Suggestions(std::u16string_view word);
  std::vector<std::u16string> ArrSuggest(std::u16string typo, bool BinStartOfSentance);
  std::u16string suggestCapitalised(std::u16string_view word);
  // The split form followed by "|", "_NULL_", or "" for nothing.
  std::u16string punctuationSplit(std::u16string_view word);
  static std::vector<std::u16string> editCandidates(std::u16string_view typo);
  std::u16string dictionaryCandidates(const std::vector<std::u16string>& candidates,
                                      std::u16string_view dictionaryIdentifier);
  void rankSuggestions(std::vector<std::u16string>& list, std::u16string_view typo);
  static void fnSortDouble(std::vector<double>& aSortby, std::vector<std::u16string>& asortTarget);

  // ===== Phonetic key and lookup (engine/phonetic/phonetic_key.h, PhoneticLookup in phonetic_lookup.h) =====
  // The key itself is a free function (engine/phonetic/phonetic_key.h).
  static std::u16string PhoneticKey(std::u16string_view word) { return phonetic::key(word); }
  static std::u16string foldAccents(std::u16string_view word) { return phonetic::foldAccents(word); }
  static std::u16string safeMid(std::u16string_view text, long start, long length) {
    return phonetic::safeMid(text, start, length);
  }
  static std::vector<std::u16string> toCharArray(std::u16string_view text) { return phonetic::toCharArray(text); }
  std::u16string PhoneticSuggest(std::u16string_view word, std::u16string_view dictionaryIdentifier);
  // Index into the bucket, -1 for the empty key, -2 when the bucket holds no array.
  long findPhoneticEntry(std::u16string_view key, BucketCell& bucket, std::u16string_view dictionaryIdentifier);
  std::u16string resolveWordRefs(const std::vector<std::u16string>& refs, std::u16string_view dictionaryIdentifier);
  // The word, or "" when its bucket holds no array. Error 9 for a damaged reference.
  std::u16string resolveWordRef(std::u16string_view ref, std::u16string_view dictionaryIdentifier);

  // ===== Similarity score (free functions of engine/phonetic/similarity.h) =====
  static double scoreCandidate(std::u16string_view candidate, std::u16string_view typo) {
    return similarity::score(candidate, typo);
  }
  static std::u16string firstLetterCase(std::u16string_view text) { return similarity::firstLetterCase(text); }
  static long editDistance(std::u16string_view s, std::u16string_view t) { return similarity::editDistance(s, t); }
  static long minOfThree(long x, long y, long z) { return similarity::minOfThree(x, y, z); }

 private:
  std::u16string strDictionaryPath;
  std::uint64_t intMaxFileBytes = kDefaultMaxFileBytes;
  CheckOptions options_;
  std::vector<std::u16string> arrSafeWords;
  std::vector<std::u16string> arrUnSafeWords;
  // arrUnSafeWords as the check and the suggestions compare them; banWords
  // replaces both at once so they never disagree.
  BannedWordSets bannedSets_;
  void banWords(std::vector<std::u16string> words);

  WordCheck check_{arrDictionaryList, cache_, options_, arrSafeWords, bannedSets_};
  PhoneticLookup phonetic_{arrDictionaryList, cache_};
  Suggester suggester_{arrDictionaryList, check_, phonetic_, bannedSets_, budget_};
};

}  // namespace qm::engine
