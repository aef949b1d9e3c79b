#include "document/tokenizer.h"

#include <array>

#include "platform/text.h"

namespace qm::document {

namespace {

static_assert(kSeparators.size() == 46);

constexpr std::array<bool, 256> makeLatinSeparators() {
  std::array<bool, 256> table{};
  for (char16_t c : kSeparators) {
    if (c < 256) table[c] = true;
  }
  return table;
}

constexpr std::array<bool, 256> kLatinSeparators = makeLatinSeparators();

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool isApostrophe(char16_t c) {
  return c == u'\'' || c == u'\u0060' || c == u'\u00B4' || c == u'\u2019' || c == u'\u2018';
}

// Facts about the remaining text that the scan asks for at hyphens and
// slashes. The remaining text only ever loses characters at its front, so
// every fact is kept as a position that moves forward and the whole cut costs
// linear time, where searching the remaining text afresh would be quadratic.
class RemainingTextFacts {
 public:
  explicit RemainingTextFacts(std::u16string_view text) : text_(text) {}

  // Whether the remaining text starting at `start` holds an "@" before its
  // first blank, which marks an e-mail address.
  bool atBeforeBlank(std::size_t start) {
    const std::size_t at = firstAtOrAfter(u'@', start, at_);
    const std::size_t blank = firstAtOrAfter(u' ', start, blank_);
    return at != npos && blank != npos && at < blank;
  }

  // Whether the remaining text holds a blank and at least two dots before
  // its first blank (a host name such as "www.example.com ").
  bool twoDotsBeforeBlank(std::size_t start) {
    const std::size_t blank = firstAtOrAfter(u' ', start, blank_);
    if (blank == npos) return false;
    if (start >= dotsEnd_) {
      dotsBegin_ = dotsEnd_ = start;
      dots_ = 0;
    }
    for (; dotsBegin_ < start; ++dotsBegin_) dots_ -= text_[dotsBegin_] == u'.';
    for (; dotsEnd_ < blank; ++dotsEnd_) dots_ += text_[dotsEnd_] == u'.';
    return dots_ >= 2;
  }

 private:
  static constexpr std::size_t npos = std::u16string_view::npos;
  struct Found {
    bool searched = false;
    std::size_t at = npos;
  };

  std::size_t firstAtOrAfter(char16_t c, std::size_t start, Found& found) const {
    // npos is never below start, so "not found" stays valid for every later start.
    if (!found.searched || found.at < start) {
      found.at = text_.find(c, start);
      found.searched = true;
    }
    return found.at;
  }

  std::u16string_view text_;
  Found at_;
  Found blank_;
  // The number of dots in text_[dotsBegin_, dotsEnd_).
  std::size_t dotsBegin_ = 0;
  std::size_t dotsEnd_ = 0;
  std::size_t dots_ = 0;
};

class Cutter {
 public:
  Cutter(std::u16string_view text, const ApostropheQuestion& isWordOfItsOwn)
      : text_(text), facts_(text), isWordOfItsOwn_(isWordOfItsOwn) {}

  // The length of the token at the front of text_.substr(start), which holds
  // at least two characters.
  std::size_t tokenLength(std::size_t start);

 private:
  std::u16string_view text_;
  RemainingTextFacts facts_;
  const ApostropheQuestion& isWordOfItsOwn_;
  bool inTag_ = false;
  bool inUrl_ = false;
};

std::size_t Cutter::tokenLength(std::size_t start) {
  const std::u16string_view t = text_.substr(start);
  const std::size_t n = t.size();
  bool separatorToken = isSeparatorChar(t[0]) || t[0] == u'-';
  const bool urlAhead = t.starts_with(u"http:") || t.starts_with(u"https:") || t.starts_with(u"ftp:");

  std::size_t i = 0;
  while (i < n) {
    const char16_t ch = t[i];
    const char16_t prev = i == 0 ? u' ' : t[i - 1];
    const char16_t next = i + 1 < n ? t[i + 1] : u' ';

    if (inTag_) {
      if (ch == u'>') inTag_ = false;
      separatorToken = true;
      ++i;
      continue;
    }
    if (inUrl_) {
      if (ch == u' ' || ch == u'<' || ch == u'>' || ch == u'\u0161') {
        inUrl_ = false;
        break;
      }
      ++i;
      continue;
    }
    if (urlAhead) inUrl_ = true;

    bool cut;
    if (ch == u'-') {
      cut = !facts_.atBeforeBlank(start) && !separatorToken;
    } else if (isApostrophe(ch)) {
      const bool nextIsLetter = text::isLetter(next);
      const bool prevIsLetter = text::isLetter(prev);
      if (prevIsLetter && nextIsLetter && i + 1 <= kMaxAskedPartLength) {
        std::u16string part(t.substr(0, i + 1));
        for (char16_t& c : part) {
          if (isApostrophe(c)) c = u'\'';
        }
        if (isWordOfItsOwn_ && isWordOfItsOwn_(std::move(part))) return i + 1;
      }
      cut = prevIsLetter && nextIsLetter == separatorToken;
    } else if (ch == u':') {
      if (n > 4 && t.substr(i, 3) == u"://") {
        i += 3;
        continue;
      }
      cut = !separatorToken;
    } else if (ch == u'/') {
      const bool domainLike = text::isLetter(prev) && text::isLetter(next) && facts_.twoDotsBeforeBlank(start);
      cut = separatorToken == domainLike;
    } else if (ch == u'.' || ch == u',') {
      bool near = isSeparatorChar(next) || isSeparatorChar(prev);
      // A dotted abbreviation ("e.g.") keeps its last dot.
      if (ch == u'.' && near && i >= 2 && prev != u'.' && t[i - 2] == u'.') near = false;
      cut = separatorToken != near;
    } else {
      if (ch == u'<' && (next == u'/' || next == u'!' || text::isLetter(next))) inTag_ = true;
      cut = isSeparatorChar(ch) != separatorToken;
    }
    if (cut) break;
    ++i;
  }
  // No rule cuts at the first character; the guard keeps every pass moving
  // should a change of the rules ever allow it.
  return i == 0 ? 1 : i;
}

}  // namespace

bool isSeparatorChar(char16_t c) {
  if (c < 256) return kLatinSeparators[c];
  switch (c) {
    case u'\u201E':
    case u'\u2026':
    case u'\u201C':
    case u'\u201D':
    case u'\u2022':
    case u'\u2013':
    case u'\u2014':
    case u'\u2122':
    case u'\u2019':
    case u'\u2018': return true;
    default: return false;
  }
}

bool isNumericToken(std::u16string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  if (i < n && (s[i] == u'+' || s[i] == u'-')) ++i;
  if (i < n && isDigit(s[i])) {
    while (i < n && (isDigit(s[i]) || s[i] == u',')) ++i;
    if (i < n && s[i] == u'.') {
      ++i;
      while (i < n && isDigit(s[i])) ++i;
    }
    return i == n;
  }
  if (i < n && s[i] == u'.') {
    const std::size_t digits = ++i;
    while (i < n && isDigit(s[i])) ++i;
    return i > digits && i == n;
  }
  return false;
}

bool containsHtmlTag(std::u16string_view s) {
  // Some "<" followed, after at least one character, by some ">" exists
  // exactly when the first "<" and the last ">" are that far apart.
  const std::size_t open = s.find(u'<');
  const std::size_t close = s.rfind(u'>');
  return open != std::u16string_view::npos && close != std::u16string_view::npos && close >= open + 2;
}

std::vector<std::u16string> cutTokens(std::u16string_view text, const ApostropheQuestion& isWordOfItsOwn) {
  const std::size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  text = text.substr(first, text.find_last_not_of(u' ') - first + 1);

  std::vector<std::u16string> tokens;
  Cutter cutter(text, isWordOfItsOwn);
  std::size_t start = 0;
  for (int pass = 0; text.size() - start > 1 && pass < kMaxPasses; ++pass) {
    const std::size_t length = cutter.tokenLength(start);
    tokens.emplace_back(text.substr(start, length));
    start += length;
  }
  // A last single character is a token of its own (it is too short for a pass).
  if (text.size() - start == 1) tokens.emplace_back(text.substr(start));
  return tokens;
}

}  // namespace qm::document
