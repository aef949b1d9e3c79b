/*
 * Keeps the catalogue of error numbers as a constant array sorted by number, checked at compile
 * time, and answers lookups by binary search over it. errorKind falls back to kSystem for any
 * number not listed, so an adapter treats an unknown error as a fault of the installation or the
 * process. Error carries a number, a source and a description, and its what() text is the
 * description in UTF-8. The raise overloads throw it; the two-argument one fills in
 * kComponentSource.
 */
#include "platform/error.h"

#include <algorithm>
#include <array>

#include "platform/text.h"

namespace qm {

namespace {

// kLibrary and kDictionaries spell the same texts as kComponentSource and kEngineSource, as narrow
// strings for the catalogue; kEither lists both, for number 9.
constexpr char kLibrary[] = "ASPQuerymend";
constexpr char kDictionaries[] = "ASP Querymend";
constexpr char kEither[] = "ASP Querymend (damaged dictionary data), ASPQuerymend";

using enum ErrorKind;

// Entries must stay in ascending number order: errorEntry's binary search relies on it, and the
// static_assert below stops the build otherwise. A new number needs an entry here as well, or
// errorKind reports it as kSystem.
constexpr std::array kCatalogue{
    ErrorEntry{kInvalidArgument, "InvalidArgument", kCaller, kLibrary,
               "an argument, option, parameter or mode the call cannot take"},
    ErrorEntry{kOutOfMemory, "OutOfMemory", kSystem, kLibrary, "an allocation failed"},
    ErrorEntry{kSubscriptOutOfRange, "SubscriptOutOfRange", kSystem, kEither,
               "an index outside its list, or damaged data in a stored dictionary"},
    ErrorEntry{kTypeMismatch, "TypeMismatch", kCaller, kLibrary, "a value of the wrong type"},
    ErrorEntry{kInternalError, "InternalError", kSystem, kLibrary, "an unexpected failure inside the library"},
    ErrorEntry{kFileNotFound, "FileNotFound", kMissing, kLibrary, "a file that does not exist"},
    ErrorEntry{kPermissionDenied, "PermissionDenied", kSystem, kLibrary,
               "a file or folder that cannot be read or written, or a refused admin token"},
    ErrorEntry{kPathNotFound, "PathNotFound", kMissing, kLibrary, "a dictionary folder that does not exist"},
    ErrorEntry{kInvalidUseOfNull, "InvalidUseOfNull", kCaller, kLibrary, "Null where a value is needed"},
    ErrorEntry{kLanguageMissing, "LanguageMissing", kCaller, kDictionaries,
               "a language without a dictionary file, or a folder that holds none"},
    ErrorEntry{kCustomDictionaryMissing, "CustomDictionaryMissing", kMissing, kDictionaries,
               "a custom dictionary file that does not exist"},
    ErrorEntry{kArrayExpected, "ArrayExpected", kCaller, kLibrary,
               "setBannedWords given something that is not an array"},
    ErrorEntry{kDictionaryDamaged, "DictionaryDamaged", kSystem, kDictionaries,
               "a language dictionary file that is damaged"},
    ErrorEntry{kFileTooLarge, "FileTooLarge", kSystem, kLibrary,
               "a dictionary or word-list file over the size limit, refused unread"},
    ErrorEntry{kFileChanged, "FileChanged", kSystem, kLibrary, "a file that kept changing while it was read"},
    ErrorEntry{kQueryTooLong, "QueryTooLong", kCaller, kLibrary, "a query longer than the query length limit"},
    ErrorEntry{kQueryTooManyTokens, "QueryTooManyTokens", kCaller, kLibrary,
               "a query with more words and separators than one query may hold"},
    ErrorEntry{kSuggestionWorkExceeded, "SuggestionWorkExceeded", kCaller, kLibrary,
               "misspelt words needing more suggestion work than the limit"},
    ErrorEntry{kResultTooLarge, "ResultTooLarge", kCaller, kLibrary,
               "an answer longer than the result size limit, even with one alternative"},
    ErrorEntry{kObjectRequired, "ObjectRequired", kCaller, kLibrary, "a missing or moved-from object or handle"},
};

static_assert(std::is_sorted(kCatalogue.begin(), kCatalogue.end(),
                             [](const ErrorEntry& a, const ErrorEntry& b) { return a.number < b.number; }));

}  // namespace

std::span<const ErrorEntry> errorCatalogue() noexcept { return kCatalogue; }

// lower_bound finds the first entry whose number is not below the one asked for, and that entry is
// the answer only when its number is equal. For example, 10 lands on 13, which differs, so the
// result is nullptr.
const ErrorEntry* errorEntry(int number) noexcept {
  const auto* found = std::lower_bound(kCatalogue.begin(), kCatalogue.end(), number,
                                       [](const ErrorEntry& e, int n) { return e.number < n; });
  return found != kCatalogue.end() && found->number == number ? found : nullptr;
}

ErrorKind errorKind(int number) noexcept {
  const ErrorEntry* entry = errorEntry(number);
  return entry ? entry->kind : ErrorKind::kSystem;
}

// The base class gets the description converted to UTF-8 before the parameter is moved into
// description_, so what() and description() hold the same text.
Error::Error(int number, std::u16string source, std::u16string description)
    : std::runtime_error(text::toUtf8(description)),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

void raise(int number, std::u16string source, std::u16string description) {
  throw Error(number, std::move(source), std::move(description));
}

void raise(int number, std::u16string description) { throw Error(number, kComponentSource, std::move(description)); }

}  // namespace qm
