// The query corrector for C++17 and later, in plain types: UTF-8 text in
// (std::string_view), std::string and std::vector<std::string> out, one
// exception type. A thin layer over the class of querymend.h, with the same
// behaviour, for callers that would rather not deal in Variants and UTF-16.
//
//   qm::plain::Querymend q;                     // the installed dictionaries
//   q.correct("teh qiuck borwn fox");           // -> "the quick brown fox" ("" when nothing to correct)
//   q.alternatives("teh cat", 3);               // -> up to 3 alternative queries, best first
//   q.safe("teh cat");                          // -> "cat"
//
// Text: arguments are UTF-8; an invalid byte sequence reads as U+FFFD (never
// an error). Results are valid UTF-8.
//
// Errors: every failure is thrown as qm::plain::Error, carrying the number,
// source and description the component raised (ErrorNumber names the
// component's own numbers; the file system and argument checks raise others,
// such as 53 for a missing file), and kind(): whose fault it is, as the
// library's error catalogue (platform/error.h) classifies every number.
// Out of memory is number 7.
//
// Thread safety: one object is used by one thread at a time, like the class it
// wraps; distinct objects may be used from any number of threads at once (they
// share the loaded dictionaries, which are read-only once built). The object
// is movable; a moved-from object throws Error 424 from every method.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/export.h"

namespace qm {

class Querymend;

namespace plain {

// The numbers the component raises for its own failures.
enum ErrorNumber : int {
  kNoSuchLanguage = 100,          // a language without a dictionary file
  kNoSuchCustomDictionary = 101,  // a custom word-list file that does not exist
  kArrayExpected = 102,           // setBannedWords given something else than a list
  kDamagedDictionary = 103,       // a dictionary file without its phonetic section
};

// Whose fault an error is (qm::ErrorKind of platform/error.h, for C++17).
enum class ErrorKind {
  kCaller,   // the call itself: an argument, a query over a limit, an unknown language
  kMissing,  // a file or folder the call needs is not there
  kSystem,   // damaged data, memory, a fault of the library
};

class QM_EXPORT Error : public std::runtime_error {
 public:
  // what() reads "error NUMBER (SOURCE): DESCRIPTION".
  Error(int number, std::string source, std::string description);
  ~Error() override;
  int number() const noexcept { return number_; }
  const std::string& source() const noexcept { return source_; }
  const std::string& description() const noexcept { return description_; }
  ErrorKind kind() const noexcept;

 private:
  int number_;
  std::string source_;
  std::string description_;
};

class QM_EXPORT Querymend {
 public:
  // The dictionary folder the host reports: $QUERYMEND_DICTIONARIES, else
  // Dictionaries/ beside the library file, else the installed data folder.
  // Loads "banned.txt" and selects every installed language.
  Querymend();
  // The given dictionary folder instead. A folder that does not exist is
  // error 76.
  explicit Querymend(std::string_view dictionaryFolder);
  ~Querymend();
  Querymend(Querymend&&) noexcept;
  Querymend& operator=(Querymend&&) noexcept;
  Querymend(const Querymend&) = delete;
  Querymend& operator=(const Querymend&) = delete;

  // The corrected query, or "" when nothing needs correcting.
  std::string correct(std::string_view query);
  // Up to max alternative queries (1 to 1025), best first; none when the
  // query needs no correction.
  std::vector<std::string> alternatives(std::string_view query, int max = 3);
  // The words of the query that pass the check, joined by single blanks.
  std::string safe(std::string_view query);
  // Whether one word passes the check, under the options the query calls use.
  bool check(std::string_view word);
  // The ranked suggestions for one word, best first, under the same options.
  std::vector<std::string> suggest(std::string_view word);

  // The installed language names.
  std::vector<std::string> languages();
  // "ALL", "NONE" or names separated by ","; stops at the first name without
  // a dictionary (error 100), keeping those before it selected.
  void setLanguages(std::string_view languages);
  // Adds a word-list file of the dictionary folder, or at an absolute path.
  // Never throws for the file: a missing or unreadable one is ignored.
  void addCustomDictionary(std::string_view file);
  // Adds words under an identifier; an identifier already built keeps its
  // words unless overwrite is true.
  void addCustomWords(std::string_view id, const std::vector<std::string>& words, bool overwrite = false);
  // Banned words in addition to "banned.txt", replacing those of an earlier call.
  void setBannedWords(const std::vector<std::string>& words);
  // "classic" (the default) or "best" (see the README); any other is error 5.
  void setMode(std::string_view mode);
  std::string mode() const;

 private:
  std::unique_ptr<qm::Querymend> component_;
};

}  // namespace plain
}  // namespace qm
