// The one error type (a number, a source and a description, as a scripting
// host reports them) and the catalogue of every number the library, the
// command and the service raise.
//
// Two source texts exist. The dictionary errors of the engine (9 for damaged
// data, 100, 101, 103) carry kEngineSource, "ASP Querymend", the source pages
// have always seen for them; every other error, wherever it is raised
// (platform, component, command, service, bindings), carries
// kComponentSource, "ASPQuerymend". errorCatalogue() lists, for each number,
// its name, the sources it may carry, what it means and whose fault it is;
// the service's statuses, the command and the bindings classify errors by it.
#pragma once

#include <span>
#include <stdexcept>
#include <string>

#include "platform/export.h"

namespace qm {

enum ErrorNumber : int {
  kInvalidArgument = 5,  // invalid procedure call or argument
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kTypeMismatch = 13,
  kInternalError = 51,
  kFileNotFound = 53,
  kPermissionDenied = 70,
  kPathNotFound = 76,
  kInvalidUseOfNull = 94,
  kLanguageMissing = 100,
  kCustomDictionaryMissing = 101,
  kArrayExpected = 102,
  kDictionaryDamaged = 103,
  // A dictionary or word-list file over the configured size, refused unread.
  kFileTooLarge = 104,
  // A file that kept changing while it was read.
  kFileChanged = 105,
  kQueryTooLong = 110,
  kQueryTooManyTokens = 111,
  kSuggestionWorkExceeded = 112,
  kResultTooLarge = 113,
  kObjectRequired = 424,
};

inline constexpr char16_t kEngineSource[] = u"ASP Querymend";
inline constexpr char16_t kComponentSource[] = u"ASPQuerymend";

// Whose fault an error is, which decides how an adapter answers it: the
// service's HTTP status (4xx, 503, 500), the bindings' classification.
enum class ErrorKind {
  kCaller,   // the request or the call itself: fix it and ask again
  kMissing,  // a file or folder the call needs is not there
  kSystem,   // the installation or the process: damaged data, memory, a fault
};

struct ErrorEntry {
  ErrorNumber number;
  const char* name;     // the enumerator's name without its "k"
  ErrorKind kind;
  const char* sources;  // the sources it may carry
  const char* meaning;
};

// Every number, in ascending order.
QM_EXPORT std::span<const ErrorEntry> errorCatalogue() noexcept;
// The entry of a number, or nullptr for a number the library never raises.
QM_EXPORT const ErrorEntry* errorEntry(int number) noexcept;
// The kind of a number; kSystem for one the catalogue does not know.
QM_EXPORT ErrorKind errorKind(int number) noexcept;

class QM_EXPORT Error : public std::runtime_error {
 public:
  Error(int number, std::u16string source, std::u16string description);
  int number() const noexcept { return number_; }
  const std::u16string& source() const noexcept { return source_; }
  const std::u16string& description() const noexcept { return description_; }

 private:
  int number_;
  std::u16string source_;
  std::u16string description_;
};

[[noreturn]] QM_EXPORT void raise(int number, std::u16string source, std::u16string description);
// An error with kComponentSource.
[[noreturn]] QM_EXPORT void raise(int number, std::u16string description);

}  // namespace qm
