/*
 * Tests whether a token looks like a number, HTML, an e-mail address or a web address, and
 * capitalises a word's first character. Each test does a cheap character scan first, so most
 * tokens are settled without a regular expression. The regular expressions are function-local
 * statics, compiled once on first use.
 */
#include "engine/check/word_shapes.h"

#include <algorithm>

#include "platform/regex.h"
#include "platform/text.h"

namespace qm::engine::shapes {

namespace {

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

}  // namespace

// Matches on any single digit, pound sign, dollar or percent anywhere, so "3rd" or "50%off" count
// as numeric.
bool looksNumeric(std::u16string_view word) {
  // The pattern "[0-9£$%]" as a scan: one character class, matched anywhere.
  return std::any_of(word.begin(), word.end(),
                     [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'\u00A3' || c == u'$' || c == u'%'; });
}

bool looksLikeHTML(std::u16string_view word) {
  // The pattern needs a "<" and a ">" at least two places after it.
  const auto open = word.find(u'<');
  if (open == std::u16string_view::npos) return false;
  const auto close = word.rfind(u'>');
  // Uses the last '>', so "<>" is rejected but "<a>" (close 2, open 0) passes on to the regex.
  if (close == std::u16string_view::npos || close < open + 2) return false;
  static const Regex pattern(u"<(.|\\n)+?>");
  return pattern.test(word);
}

bool looksLikeEmail(std::u16string_view word) {
  // The pattern is anchored and begins and ends with an ASCII letter.
  if (word.size() < 8 || !isAsciiLetter(word.front()) || !isAsciiLetter(word.back()) ||
      word.find(u'@') == std::u16string_view::npos) {
    return false;
  }
  static const Regex pattern(
      u"^[a-zA-Z][\\w\\.-]*[a-zA-Z0-9]@[a-zA-Z0-9][\\w\\.-]*[a-zA-Z0-9]\\.[a-zA-Z][a-zA-Z\\.]*[a-zA-Z]$");
  return pattern.test(word);
}

bool looksLikeWebAddress(std::u16string_view word) {
  const auto dot = word.find(u'.');
  if (dot == std::u16string_view::npos) return false;
  // Any second dot accepts the word at once, so "a.b.c" passes.
  if (word.find(u'.', dot + 1) != std::u16string_view::npos) return true;
  const std::u16string_view domain = word.substr(dot + 1);
  // With exactly one dot, only these five endings after it accept the word.
  if (domain == u"com" || domain == u"net" || domain == u"org" || domain == u"fr" || domain == u"de") return true;
  return text::contains(word, u"://") || text::contains(word, u"www.") || text::contains(word, u"WWW.");
}

std::u16string capitaliseFirst(std::u16string_view word) {
  std::u16string result(word);
  // Only the first UTF-16 unit changes; an empty word comes back empty.
  if (!result.empty()) result[0] = text::toUpper(result[0]);
  return result;
}

}  // namespace qm::engine::shapes
