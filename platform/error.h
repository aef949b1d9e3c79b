// The one error type: a number, a source and a description, as a scripting
// host reports them. The system's own numbers are 100 to 105 (104 and 105 below)
// and, for the limits of one query call, 110 to 113 (component/query_driver.h);
// the platform raises the numbers hosts know.
#pragma once

#include <stdexcept>
#include <string>

namespace qm {

enum ErrorNumber : int {
  kInvalidArgument = 5,     // invalid procedure call or argument
  kSubscriptOutOfRange = 9,
  kTypeMismatch = 13,
  kFileNotFound = 53,
  kPermissionDenied = 70,
  kPathNotFound = 76,
  kInvalidUseOfNull = 94,
  kObjectRequired = 424,
  // A dictionary or word-list file over the configured size, refused unread.
  kFileTooLarge = 104,
  // A file that kept changing while it was read.
  kFileChanged = 105,
};

// Source text of errors the platform raises.
inline constexpr char16_t kPlatformSource[] = u"ASPQuerymend.Platform";

class Error : public std::runtime_error {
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

[[noreturn]] void raise(int number, std::u16string source, std::u16string description);
// A platform error with kPlatformSource.
[[noreturn]] void raise(int number, std::u16string description);

}  // namespace qm
