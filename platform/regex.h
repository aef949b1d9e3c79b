// Regular expressions over RE2: matching time is linear in the input, so no
// word can stall a request. Patterns are case-sensitive; "." matches any
// character but LF; "\w" is [A-Za-z0-9_]; "$" matches only at the very end;
// a match anywhere counts unless the pattern is anchored.
// A Regex is immutable after construction and safe to share between threads;
// compile each pattern once (e.g. a function-local static).
#pragma once

#include <memory>
#include <string_view>

namespace qm {

class Regex {
 public:
  explicit Regex(std::u16string_view pattern);  // error 5 for a pattern RE2 rejects
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;
  bool test(std::u16string_view subject) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qm
