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
//
// Errors: setBannedWords raises 102 for a value that is not an array;
// setLanguages stops at the first name that raises (100 for a language without
// a dictionary file), keeping the names before it selected; addCustomDictionary
// never raises. Every other error of the engine or the document (file system,
// conversions of the arguments) reaches the caller unchanged, including from
// the constructor, whose last step selects every installed language.
//
// Limits: every query call is bounded. A query longer than maxQueryLength
// characters raises 110; one with more tokens than a cut takes (15000) raises
// 111 rather than answering for part of it; misspelt words needing more than
// maxSuggestionWork units of suggestion work raise 112; an answer longer than
// maxResultSize characters in all gives fewer alternatives, or raises 113 when
// not even the first fits. The defaults (4096 characters, 131072 units,
// 8 Mi characters) lie far beyond what a search box sends. A failed allocation
// raises 7 ("Out of memory"), never std::bad_alloc.
//
// Custom dictionaries: the names given to addCustomDictionary,
// addCustomDictionaryFromArray and getCustomDictionaryModifiedDate may be
// absolute paths, and the date tells whether a file exists. Those names must
// come from the site's own code, never from a visitor.
//
// C++17 callers who want UTF-8 strings and standard containers instead of
// Variants use querymend_plain.h, a thin layer over this class; C and other
// languages use querymend_c.h.
//
// The host creates the class by the programmatic identifier
// "ASPQuerymend.Querymend" (qm::host::createObject gives a shared_ptr<void>
// holding a Querymend).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/export.h"
#include "platform/variant.h"

namespace qm {

namespace internal {
struct Access;
}

inline constexpr char16_t kProgId[] = u"ASPQuerymend.Querymend";

// The limits of one query call, with their defaults. Queries of 1 KiB with 20
// misspelt words answer the same under them; the worst call stays bounded in
// time and memory.
struct QueryLimits {
  // Characters (UTF-16 units) of a query as given, before entities are decoded.
  long maxQueryLength = 4096;
  // Characters of the answer: the corrected string, or all alternatives together.
  long maxResultSize = 8L * 1024 * 1024;
  // Units of suggestion work for the misspelt words of one query; a word of
  // n letters (1 to 100) costs (n + 10)^2, so 10 words of 100 letters fit.
  long maxSuggestionWork = 131072;
};

// Everything a program sets up a component with, as one value: the command
// and the service build their components from one, checked once by
// Querymend::validate. Names and texts are as the matching setters take them.
struct Configuration {
  // The dictionary folder (ending with "/"); empty: the host's folder
  // (Querymend::defaultDictionaryFolder).
  std::u16string dictionaryFolder;
  // As setLanguages takes them; none: every installed language.
  std::optional<std::u16string> languages;
  // Word-list files, as addCustomDictionary takes them.
  std::vector<std::u16string> customDictionaries;
  // As setBannedWords takes them; none: only "banned.txt".
  std::optional<std::vector<std::u16string>> bannedWords;
  // "classic" or "best", as setMode takes it.
  std::u16string mode = u"classic";
  QueryLimits limits;
  // validate raises 100 when the folder holds no language dictionary and no
  // custom word list is given: every word would fail the check.
  bool requireDictionary = false;
};

// A language dictionary file (".dic") made from a plain word list and,
// optionally, a frequency list. Its words and phonetic sections are exactly
// what a custom word array of the same words is stored as. The file is
// Windows-1252 with CR LF line ends and no line break at its very end; words
// the code page cannot hold are left out (and counted) rather than stored as
// "?", which would make them unfindable.
struct BuiltDictionary {
  std::string bytes;        // the file content, Windows-1252
  std::size_t words = 0;    // words in the words section
  std::size_t skipped = 0;  // non-blank entries left out: not representable in Windows-1252
  std::size_t ranked = 0;   // entries of the ranked section
};

// wordList: UTF-8, LF or CR LF line ends, one raw entry per line.
// frequencies (optional): UTF-8, one word per line, most frequent first;
// anything after the first blank or tab of a line is ignored.
// Raises 5 when the list holds no usable word.
QM_EXPORT BuiltDictionary buildLanguageDictionary(std::string_view wordList,
                                                  const std::optional<std::string>& frequencies);

// A language that could not be selected, and why: a damaged or unreadable
// file, or one removed since the folder was listed.
struct LanguageFailure {
  std::u16string name;
  Error error;
};

namespace host {
// The library's factory (also declared in platform/host.h): a new instance of
// the class registered under progId (kProgId gives a Querymend), or nullptr.
QM_EXPORT std::shared_ptr<void> createObject(std::u16string_view progId);
}  // namespace host

class QM_EXPORT Querymend {
 public:
  // Uses the dictionary folder the host reports (see platform/host.h).
  Querymend();
  // Uses the given dictionary folder (ends with "/").
  explicit Querymend(const Variant& dictionaryFolder);
  // Set up as the configuration says: its folder, then its languages,
  // custom word lists, banned words, mode and limits, each as its setter
  // does it (a custom list that cannot be read is ignored, as
  // addCustomDictionary ignores it). Call validate first to hear about it.
  explicit Querymend(const Configuration& configuration);
  ~Querymend();
  Querymend(const Querymend&) = delete;
  Querymend& operator=(const Querymend&) = delete;

  // The installed language names (possibly none).
  Variant getLanguagesAsArray();
  // "ALL", "NONE" (any case, blanks anywhere ignored) or names separated by ",".
  Variant setLanguages(const Variant& strLanguageString);
  // Selects every installed language that loads, in name order, in place
  // of the current selection (custom word lists stay), and returns the
  // others with their errors: a damaged file dropped into the folder costs
  // only its own language. Raises only what listing the folder raises.
  std::vector<LanguageFailure> selectLoadableLanguages();
  // The date a custom array was built, else the custom file's date, else Null.
  Variant getCustomDictionaryModifiedDate(const Variant& strDict);
  // The corrected query, or "" when nothing needs correcting.
  Variant getSuggestionString(const Variant& strInput);
  // The words of the query that pass the check, joined by single blanks.
  Variant getSafeQuery(const Variant& strInput);
  // Adds a word-list file of the dictionary folder (or an absolute path).
  // Always true: a failure is retried once and then ignored.
  Variant addCustomDictionary(const Variant& strDictionary);
  // Adds a word array under an identifier; a non-array does nothing.
  Variant addCustomDictionaryFromArray(const Variant& strID, const Variant& arrWordsArray,
                                       const Variant& binOverWrite = Variant());
  // Banned words in addition to "banned.txt", replacing those of an earlier call.
  Variant setBannedWords(const Variant& arrWordsArray);
  // Up to intMax alternative queries (3 when left out; 1 to 1025), best first;
  // an empty array when the first alternative is the query itself.
  Variant getSuggestionArray(const Variant& strInput, const Variant& intMax = Variant());
  // The most alternatives getSuggestionArray gives, and how many it gives
  // when intMax is left out.
  static constexpr int kMaxAlternatives = 1025;
  static constexpr int kDefaultAlternatives = 3;
  // How many alternatives getSuggestionArray asks for, given intMax: left
  // out, kDefaultAlternatives; else rounded to the nearest whole number
  // (halves to even) and held to 1..kMaxAlternatives. Raises 13 for a value
  // that is not a number.
  static long getAlternativesCount(const Variant& intMax);

  // The correction mode of the three query calls: "classic" (the default)
  // or "best" (any case). The best mode ranks candidates within two edits
  // and sound-alikes by how likely the typo and the word are, keeps a word
  // it has no convincing correction for (and a word no dictionary file can
  // hold) as typed, corrects words in capitals too and keeps the case each
  // word was typed in. Any other name raises error 5.
  Variant getMode() const;
  Variant setMode(const Variant& strMode);
  // The suggestions the current mode gives a single misspelt word, best first.
  Variant getWordSuggestions(const Variant& strWord);

  // The limits of one query call (see above). A setter takes a whole number
  // of at least 1; anything else raises 5 and keeps the limit.
  Variant getMaxQueryLength() const;
  Variant setMaxQueryLength(const Variant& intChars);
  Variant getMaxResultSize() const;
  Variant setMaxResultSize(const Variant& intChars);
  Variant getMaxSuggestionWork() const;
  Variant setMaxSuggestionWork(const Variant& intUnits);
  // All three at once; every one is checked before any is set.
  QueryLimits getLimits() const;
  void setLimits(const QueryLimits& limits);

  // Whether one word passes the check the query calls make, under their
  // options and in the current mode.
  Variant checkWord(const Variant& strWord);
  // The dictionaries the query calls check against, in selection order:
  // language names as installed, and custom word lists as "APP_CUSTOM_"
  // followed by their name or identifier in capitals.
  Variant getSelectedDictionaries() const;
  // The words and separators of a text, as the query calls cut it (joined,
  // they give back the text; at most 15000).
  Variant getTokens(const Variant& strText);
  // The dictionary folder as the component uses it.
  Variant getDictionaryFolder() const;

  // The sound-alike key of a word ("quick" -> "KK").
  static Variant phoneticKey(const Variant& strWord);
  // How far a candidate is from a typo: lower is closer.
  static Variant similarityScore(const Variant& strCandidate, const Variant& strTypo);
  // The folder the default constructor uses: $QUERYMEND_DICTIONARIES, else
  // Dictionaries/ beside the library file, else the installed data folder.
  static Variant defaultDictionaryFolder();
  // Checks a configuration without loading anything, raising what setting
  // it up would raise and more: 5 for a mode or a limit the setters refuse,
  // 76 for a folder that does not exist, 101 for a custom word list that does
  // not exist (which the component itself would ignore), 100 for a folder
  // without any dictionary when requireDictionary is set. The languages are
  // checked when they are selected (100).
  static void validate(const Configuration& configuration);

 private:
  // For internal::Access::create: `languages` selected in place of every
  // installed one, so a damaged file outside them does not fail the creation.
  Querymend(const Variant& dictionaryFolder, const Variant& languages);
  void construct(const Variant& dictionaryFolder, const Variant& languages);
  friend struct internal::Access;  // the command and the bindings reach the engine through it
  struct Impl;                     // the fields and routines of component/querymend_internal.h
  std::unique_ptr<Impl> impl_;
};

}  // namespace qm
