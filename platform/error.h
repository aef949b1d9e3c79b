// The one error type: a number, a source and a description, as a scripting
// host reports them. Every source text is defined here, once:
//
//   number            raised by                          source
//   5 9 13 53 70 94   the platform (files, store, text)  kPlatformSource
//   424               the platform and the document      kPlatformSource
//   9                 the engine, for damaged data       kEngineSource
//   100 101 103       the engine's dictionaries          kEngineSource
//   104 105           the platform's file reading        kPlatformSource
//   102, 7, 110-113   the component (query limits in     kComponentSource
//                     component/query_driver.h; 112 is
//                     raised by the engine's suggestions
//                     under the component's source)
//   5                 the component, for a wrong limit   kComponentSource
//                     or mode
//   5 13 70, 101      the command: its own errors, and   kCommandSource,
//                     101 for a missing custom file      kEngineSource
//
// 100 to 103 carry the sources pages have always seen: "ASP Querymend" for
// the dictionaries, "ASPQuerymend" for the component.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/export.h"

namespace qm {

enum ErrorNumber : int {
  kInvalidArgument = 5,  // invalid procedure call or argument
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

inline constexpr char16_t kPlatformSource[] = u"ASPQuerymend.Platform";
inline constexpr char16_t kEngineSource[] = u"ASP Querymend";
inline constexpr char16_t kComponentSource[] = u"ASPQuerymend";
inline constexpr char16_t kCommandSource[] = u"querymend";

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
// A platform error with kPlatformSource.
[[noreturn]] QM_EXPORT void raise(int number, std::u16string description);

}  // namespace qm
