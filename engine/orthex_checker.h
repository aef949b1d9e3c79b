// OrthexChecker: the spelling engine behind one component instance.
//
// An engine lives for one request and is used by one thread at a time; nothing
// in it is locked. Everything expensive (dictionary buckets, phonetic indexes,
// ranked lists) lives in the process-wide SharedStore under the group
// "ORTHEX_Application" and is shared, immutable, by all engines; an engine keeps
// only its options, banned-word lists, its dictionary selection and two
// per-instance bucket caches.
//
// The members are grouped by subsystem; each group is implemented in the
// folder named in its heading. Member names are the system's fixed names.
// Pure algorithms are static so tests and tools can call them directly.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/check/check_options.h"
#include "engine/check/word_shapes.h"
#include "engine/phonetic/phonetic_key.h"
#include "engine/phonetic/similarity.h"
#include "engine/store/bucket_cache.h"
#include "engine/store/word_sort.h"
#include "platform/variant.h"

namespace qm::engine {

class SortedWords;          // engine/check/bucket_views.h
struct DictionarySnapshot;  // engine/store/dictionary_snapshot.h

class OrthexChecker {
 public:
  OrthexChecker();
  ~OrthexChecker();
  OrthexChecker(const OrthexChecker&) = delete;
  OrthexChecker& operator=(const OrthexChecker&) = delete;

  // ===== Shared store and selection (engine/store/shared_store_access.cpp) =====
  static void SharedProperySave(std::u16string_view GRP_NAME, std::u16string_view PRP_NAME, Variant myvalue);
  static Variant SharedProperyLoad(std::u16string_view GRP_NAME, std::u16string_view PRP_NAME);
  static Variant ClearApplicationVariablesBySuffix(std::u16string_view strSuffix);
  Variant clearDictionaries();
  int getDictionaryPosition(std::u16string_view id) const;
  static int FirstLetterCode(std::u16string_view word) { return bucketCode(word); }
  // Forget this engine's cached buckets of one selection position (after a rebuild).
  void forgetCachedBuckets(int position);
  // Fills a cache cell with bucket `code` of `section` (".WORDS." or
  // ".PHON.") of the dictionary at a selection position, on first use; a cell
  // read once stays read, with no array when the dictionary has none. The
  // buckets come from the snapshot the engine took of that dictionary, so all
  // cells of one position belong to one build. A dictionary that no loader
  // published (buckets saved property by property, as another component
  // sharing the store may do) is read from its bucket properties. A position
  // of -1 (a dictionary outside the selection) caches no snapshot.
  void loadBucket(BucketCell& cell, int position, std::u16string_view dictionaryIdentifier,
                  std::u16string_view section, int code);

  std::vector<std::u16string> arrDictionaryList;
  // Indexed by selection position, grown with the selection.
  std::vector<BucketRow> arrWordCache;
  std::vector<BucketRow> arrPhoneticCache;
  // The snapshot taken of the dictionary at each selection position; null
  // until one was published.
  std::vector<std::shared_ptr<const DictionarySnapshot>> arrSnapshotCache;

  // ===== Dictionary files and index building (engine/store/dictionary_build.cpp) =====
  // A dictionary text is its WORDS section, this separator, its PHON section and,
  // in language files only, the separator again and the RANKED text. Inside a
  // section, buckets are joined by kBucketSeparator and words by CRLF.
  static constexpr std::u16string_view kSectionSeparator =
      u"\r\n==========================================\r\n";
  static constexpr std::u16string_view kBucketSeparator = u"\r\n+++++++++\r\n";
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

  // The mark a custom dictionary's candidates carry through the suggestion
  // code; banned words are compared with candidates without it.
  static constexpr std::u16string_view kCustomMark = u"*CUSTOM";

  // ===== Suggestion work budget (engine/check/suggestions.cpp) =====
  // Suggestions for a word of n characters (1 to 100; longer words get none)
  // cost SuggestionWork(n) units, charged to SuggestionWorkSpent before the
  // work starts; a word that would take the total past SuggestionWorkLimit
  // raises error 112 instead. A limit of 0 sets no bound. The caller resets
  // the spent units when it starts a new piece of work (one query).
  static double SuggestionWork(std::size_t length);
  // Charges the work of one word of `length` characters, or raises 112.
  void chargeSuggestionWork(std::size_t length);
  double SuggestionWorkLimit = 0;
  double SuggestionWorkSpent = 0;

  // ===== Word check (engine/check/spell_check.cpp) =====
  bool SpellCheck(std::u16string_view word);
  bool binSpellCheck(std::u16string typo, bool Startofsentance, bool binIgnnoreTrailingPunctation,
                     bool My_ignoreCaseMistakes);
  bool wordInDictionary(std::u16string_view word, bool binAnyCase, std::u16string_view dictionaryIdentifier);
  bool wordInDictionaryExact(std::u16string_view word, std::u16string_view dictionaryIdentifier);
  bool wordInDictionaryAnyCase(std::u16string_view word, std::u16string_view dictionaryIdentifier);
  // wordInDictionary for the dictionary at a selection position, as the
  // engine's own loops ask it (a name would be sought in the selection once
  // per candidate).
  bool wordInDictionaryAt(std::u16string_view word, bool binAnyCase, int position);
  // The shapes of token are free functions (engine/check/word_shapes.h).
  static bool looksNumeric(std::u16string_view word) { return shapes::looksNumeric(word); }
  static bool looksLikeHTML(std::u16string_view word) { return shapes::looksLikeHTML(word); }
  static bool looksLikeEmail(std::u16string_view word) { return shapes::looksLikeEmail(word); }
  static bool looksLikeWebAddress(std::u16string_view word) { return shapes::looksLikeWebAddress(word); }
  static std::u16string capitaliseFirst(std::u16string_view word) { return shapes::capitaliseFirst(word); }

  // ===== Suggestions (engine/check/suggestions.cpp) =====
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

  // ===== Phonetic key and lookup (engine/phonetic/phonetic_key.cpp, phonetic_lookup.cpp) =====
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
  // Cache cells of one selection position; error 9 for a position outside the selection.
  BucketRow& wordRow(int position);
  BucketRow& phoneticRow(int position);
  // The word a reference names in one row of the word cache, null when its
  // bucket holds no array; error 9 for a damaged reference.
  const std::u16string* wordAt(std::u16string_view ref, BucketRow& words, std::u16string_view dictionaryIdentifier);
  // rankSuggestions with the banned words already lower-cased (ArrSuggest
  // makes that set once for its filter and its ranking).
  void rankSuggestions(std::vector<std::u16string>& list, std::u16string_view typo,
                       const std::unordered_set<std::u16string>& loweredBanned);

  std::u16string strDictionaryPath;
  std::uint64_t intMaxFileBytes = kDefaultMaxFileBytes;
  CheckOptions options_;
  std::vector<std::u16string> arrSafeWords;
  std::vector<std::u16string> arrUnSafeWords;
  // arrUnSafeWords lower-cased, as the word check compares them, and also
  // without the custom mark, as the suggestions filter compares them; kept in
  // step by the UnSafeWords setter so a lookup costs one hash, not one
  // comparison per banned word.
  std::unordered_set<std::u16string> setUnSafeLowered;
  std::unordered_set<std::u16string> setUnSafeLoweredUnmarked;
  void rememberUnSafeWords();

  // Word check (engine/check/spell_check.cpp).
  // The cell of arrWordCache for a selection position and bucket code, read
  // from the store on first use; error 9 for a position outside the selection.
  const BucketCell& wordCell(int position, int code);
  // Whether the bucket holds the word as written, or (lowerCase) the
  // lower-cased word in any case.
  bool bucketHolds(int position, int code, std::u16string_view word, bool lowerCase);
  // The search views of the cached buckets, asked of the process-wide views
  // at most once per bucket and engine; `source` tells whether the cell of
  // arrWordCache still holds the bucket the views were made of.
  struct WordViewCell {
    ArrayPtr source;
    std::shared_ptr<const SortedWords> exact;
    std::shared_ptr<const SortedWords> lower;
  };
  std::vector<std::array<WordViewCell, kBucketRowCells>> arrWordViewCache;
};

}  // namespace qm::engine
