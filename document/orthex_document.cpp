#include "document/orthex_document.h"

#include <algorithm>
#include <array>
#include <utility>

#include "document/tokenizer.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qm::document {

namespace {

constexpr char16_t kLineBreakPlaceholder = u'\u009D';
constexpr char16_t kBarPlaceholder = u'\u008D';

// A decoded character that can take part in a further reference.
bool canFormReference(char16_t c) { return c == u'&' || c == u'#' || c == u';' || (c >= u'0' && c <= u'9'); }

// Numeric references are decoded code by code, from 1 to 255, each code over
// the whole text, so a reference that an earlier decoding forms ("&#38;#65;"
// gives "&#65;") is decoded only when its code comes later than the code that
// formed it. Running 255 passes over a long text is slow, so the text is held
// as a linked list of characters and each code's references are kept in a list
// of their own: a decoding replaces its reference by one character, and only
// when that character can take part in a reference ("&", "#", a digit or ";")
// are the few positions around it searched for a reference it completes.
class NumericReferenceDecoder {
 public:
  explicit NumericReferenceDecoder(std::u16string_view text)
      : chars_(text.begin(), text.end()), next_(text.size()), prev_(text.size()), alive_(text.size(), true) {
    for (Node i = 0; i < size(); ++i) {
      next_[i] = i + 1;
      prev_[i] = i - 1;
    }
    for (Node i = 0; i < size(); ++i) {
      Node last;
      if (const int code = referenceAt(i, last)) pending_[code].push_back(i);
    }
  }

  std::u16string decode() {
    std::vector<Node> due;
    for (int code = 1; code <= 255; ++code) {
      // A pass replaces the references there are when it starts; those that
      // it completes itself stay, as they would in a pass over the text.
      due.clear();
      for (Node at : pending_[code]) {
        Node last;
        if (alive_[at] && referenceAt(at, last) == code) due.push_back(at);
      }
      std::sort(due.begin(), due.end());
      due.erase(std::unique(due.begin(), due.end()), due.end());
      const char16_t c = codepage::toUnicode(static_cast<unsigned char>(code));
      // References of one code never share a character, so each is still whole.
      for (Node at : due) replace(at, c, code);
    }
    std::u16string out;
    for (Node i = 0; i < size(); i = next_[i]) out.push_back(chars_[i]);
    return out;
  }

 private:
  // A position in chars_; -1 before the first character, size() after the last.
  using Node = std::ptrdiff_t;

  Node size() const { return static_cast<Node>(chars_.size()); }

  // The code of the reference "&#k;" that starts at node `at` (k from 1 to 255
  // in decimal without leading zeros) and its last node; 0 when there is none.
  int referenceAt(Node at, Node& last) const {
    if (chars_[at] != u'&') return 0;
    Node i = next_[at];
    if (i >= size() || chars_[i] != u'#') return 0;
    int code = 0;
    int digits = 0;
    for (i = next_[i]; i < size() && digits < 4 && chars_[i] >= u'0' && chars_[i] <= u'9'; i = next_[i], ++digits) {
      if (digits == 0 && chars_[i] == u'0') return 0;
      code = code * 10 + (chars_[i] - u'0');
    }
    if (digits == 0 || i >= size() || chars_[i] != u';' || code > 255) return 0;
    last = i;
    return code;
  }

  void replace(Node at, char16_t c, int code) {
    Node last = at;
    referenceAt(at, last);
    const Node after = next_[last];
    for (Node i = next_[at]; i != after; i = next_[i]) alive_[i] = false;
    chars_[at] = c;
    next_[at] = after;
    if (after < size()) prev_[after] = at;
    if (!canFormReference(c)) return;
    // A reference that holds the new character starts at most five
    // characters before it ("&#255;" is six long).
    Node from = at;
    for (int step = 0; step < 5 && prev_[from] >= 0; ++step) from = prev_[from];
    for (Node i = from;; i = next_[i]) {
      Node end;
      if (const int formed = referenceAt(i, end); formed > code) pending_[formed].push_back(i);
      if (i == at) break;
    }
  }

  std::vector<char16_t> chars_;
  std::vector<Node> next_;
  std::vector<Node> prev_;
  std::vector<bool> alive_;
  std::array<std::vector<Node>, 256> pending_;
};

}  // namespace

void OrthexDocument::Text(std::u16string_view text) { buildTokenTables(prepareText(text)); }

std::u16string OrthexDocument::Text() const {
  std::u16string joined;
  for (const std::u16string& token : arrTokens) joined += token;
  return restorePlaceholders(joined);
}

std::vector<std::u16string> OrthexDocument::Tokens() const {
  std::vector<std::u16string> tokens;
  tokens.reserve(arrTokens.size());
  for (const std::u16string& token : arrTokens) tokens.push_back(restorePlaceholders(token));
  return tokens;
}

std::vector<std::u16string> OrthexDocument::Words() const {
  std::vector<std::u16string> words;
  words.reserve(arrWordIndex.size());
  for (int16_t index : arrWordIndex) {
    // The tables are open to callers; an index they left outside the token list is an error.
    if (index < 0 || static_cast<std::size_t>(index) >= arrTokens.size()) {
      raise(kSubscriptOutOfRange, u"Subscript out of range: a word index lies outside the token list");
    }
    words.push_back(restorePlaceholders(arrTokens[static_cast<std::size_t>(index)]));
  }
  return words;
}

std::u16string OrthexDocument::prepareText(std::u16string_view text) {
  std::u16string prepared = decodeEntities(text);
  std::u16string out;
  out.reserve(prepared.size());
  for (std::size_t i = 0; i < prepared.size(); ++i) {
    if (prepared[i] == u'\r' && i + 1 < prepared.size() && prepared[i + 1] == u'\n') {
      out.push_back(kLineBreakPlaceholder);
      ++i;
    } else if (prepared[i] == u'|') {
      out.push_back(kBarPlaceholder);
    } else {
      out.push_back(prepared[i]);
    }
  }
  return out;
}

std::u16string OrthexDocument::decodeEntities(std::u16string_view text) {
  std::u16string decoded(text);
  if (decoded.find(u'&') != std::u16string::npos && decoded.find(u';') != std::u16string::npos) {
    // The order is part of the result: "&amp;" goes before the blank
    // entities, so "&amp;nbsp;" ends as a blank.
    static constexpr std::pair<std::u16string_view, std::u16string_view> kNamed[] = {
        {u"&quot;", u"\""},    {u"&lt;", u"<"},        {u"&gt;", u">"},       {u"&amp;", u"&"},
        {u"&nbsp;", u" "},     {u"&NBSP;", u" "},      {u"&Nbsp;", u" "},     {u"&euro;", u"\u20AC"},
        {u"&reg;", u"\u00AE"}, {u"&copy;", u"\u00A9"}, {u"&yen;", u"\u00A5"}, {u"&trade;", u"\u2122"},
    };
    // Most texts hold none of them; those are not copied.
    for (const auto& [entity, character] : kNamed) {
      if (text::contains(decoded, entity)) decoded = text::replaceAll(decoded, entity, character);
    }
  }
  if (decoded.find(u"&#") != std::u16string::npos) decoded = NumericReferenceDecoder(decoded).decode();
  return decoded;
}

std::vector<std::u16string> OrthexDocument::splitTokens(std::u16string_view text) {
  return cutTokens(text, [this](std::u16string part) {
    if (!objApostropheQuestion) {
      raise(kObjectRequired, u"Object required: the document needs a spell engine to cut a word at an apostrophe");
    }
    return objApostropheQuestion(std::move(part));
  });
}

void OrthexDocument::buildTokenTables(std::u16string_view text) {
  // Built aside and swapped in, so a failed cut leaves the previous text whole.
  std::vector<std::u16string> tokens = splitTokens(text);
  // The cut stops after kMaxPasses tokens; whatever it left is not in the
  // tokens, and a caller that answers for the whole text must know.
  std::size_t cutLength = 0;
  for (const std::u16string& token : tokens) cutLength += token.size();
  const std::size_t first = text.find_first_not_of(u' ');
  const std::size_t trimmedLength = first == std::u16string_view::npos ? 0 : text.find_last_not_of(u' ') - first + 1;
  std::vector<bool> isNotWord(tokens.size());
  std::vector<int16_t> wordIndex;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::u16string& token = tokens[i];
    bool hasLetter = false;
    for (char16_t c : token) {
      if (text::isLetter(c)) {
        hasLetter = true;
        break;
      }
    }
    isNotWord[i] = isSeparator(token) || (!hasLetter && !isNumericToken(token)) || isHtmlTag(token);
    // At most kMaxPasses + 1 tokens, so every index fits.
    if (!isNotWord[i]) wordIndex.push_back(static_cast<int16_t>(i));
  }
  arrTokens = std::move(tokens);
  arrTokenIsNotWord = std::move(isNotWord);
  arrWordIndex = std::move(wordIndex);
  binTextCutShort = cutLength < trimmedLength;
}

bool OrthexDocument::isSeparator(std::u16string_view s) { return kSeparators.find(s) != std::u16string_view::npos; }

bool OrthexDocument::isHtmlTag(std::u16string_view s) { return containsHtmlTag(s); }

std::u16string OrthexDocument::restorePlaceholders(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (char16_t c : s) {
    if (c == kLineBreakPlaceholder) {
      out += u"\r\n";
    } else if (c == kBarPlaceholder) {
      out.push_back(u'|');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace qm::document
