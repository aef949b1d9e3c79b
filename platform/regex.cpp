#include "platform/regex.h"

#include <re2/re2.h>

#include <string>

#include "platform/error.h"
#include "platform/text.h"

namespace qm {

struct Regex::Impl {
  explicit Impl(const std::string& pattern, const RE2::Options& options) : re(pattern, options) {}
  RE2 re;
};

namespace {

RE2::Options options() {
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingUTF8);
  o.set_case_sensitive(true);
  o.set_longest_match(false);  // leftmost-first, as backtracking dialects choose
  o.set_dot_nl(false);
  o.set_never_nl(false);
  o.set_log_errors(false);  // a bad pattern is reported by the raised error
  return o;
}

}  // namespace

Regex::Regex(std::u16string_view pattern) : impl_(std::make_unique<Impl>(text::toUtf8(pattern), options())) {
  if (!impl_->re.ok()) {
    raise(kInvalidArgument,
          u"Invalid regular expression '" + std::u16string(pattern) + u"': " + text::fromUtf8(impl_->re.error()));
  }
}

Regex::~Regex() = default;

bool Regex::test(std::u16string_view subject) const {
  // Lone surrogates become U+FFFD here; no pattern of ours names a surrogate,
  // so the answer is the same as on the UTF-16 text.
  const std::string utf8 = text::toUtf8(subject);
  return RE2::PartialMatch(utf8, impl_->re);
}

}  // namespace qm
