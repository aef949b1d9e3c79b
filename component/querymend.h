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

#include <memory>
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
  ~Querymend();
  Querymend(const Querymend&) = delete;
  Querymend& operator=(const Querymend&) = delete;

  // The installed language names (possibly none).
  Variant getLanguagesAsArray();
  // "ALL", "NONE" (any case, blanks anywhere ignored) or names separated by ",".
  Variant setLanguages(const Variant& strLanguageString);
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
