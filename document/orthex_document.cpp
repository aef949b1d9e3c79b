#include "document/orthex_document.h"

#include <utility>

#include "document/tokenizer.h"
#include "engine/orthex_checker.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qm::document {

namespace {

constexpr char16_t kLineBreakPlaceholder = u'\u009D';
constexpr char16_t kBarPlaceholder = u'\u008D';

// Every occurrence, left to right, non-overlapping; the text is copied only
// when `from` occurs.
void replaceEvery(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  std::size_t found = text.find(from);
  if (found == std::u16string::npos) return;
  std::u16string out;
  out.reserve(text.size());
  std::size_t done = 0;
  for (; found != std::u16string::npos; found = text.find(from, done)) {
    out.append(text, done, found - done);
    out.append(to);
    done = found + from.size();
  }
  out.append(text, done);
  text = std::move(out);
}

// The code of a numeric reference "&#k;" at text[at] (k from 1 to 255 in
// decimal without leading zeros), with its length; 0 when there is none.
int numericReferenceAt(std::u16string_view text, std::size_t at, std::size_t& length) {
  if (text.substr(at, 2) != u"&#") return 0;
  std::size_t i = at + 2;
  int code = 0;
  while (i < text.size() && i - at < 6 && text[i] >= u'0' && text[i] <= u'9') {
    if (i == at + 2 && text[i] == u'0') return 0;
    code = code * 10 + (text[i] - u'0');
    ++i;
  }
  if (i == at + 2 || i >= text.size() || text[i] != u';' || code < 1 || code > 255) return 0;
  length = i + 1 - at;
  return code;
}

// A decoded character that can take part in a further reference.
bool canFormReference(char16_t c) { return c == u'&' || c == u'#' || c == u';' || (c >= u'0' && c <= u'9'); }

// Numeric references are decoded code by code, from 1 to 255, each over the
// whole text, so a reference that an earlier decoding forms ("&#38;#65;"
// gives "&#65;") is decoded only when its code comes later. One pass that
// decodes every reference at once gives the same text unless a decoded
// character can take part in a new reference; only then are the 255 passes
// replayed.
std::u16string decodeNumericReferences(std::u16string text) {
  std::u16string out;
  out.reserve(text.size());
  bool replay = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 0;
    const int code = text[i] == u'&' ? numericReferenceAt(text, i, length) : 0;
    if (code == 0) {
      out.push_back(text[i++]);
      continue;
    }
    const char16_t c = codepage::toUnicode(static_cast<unsigned char>(code));
    replay = replay || canFormReference(c);
    out.push_back(c);
    i += length;
  }
  if (!replay) return out;

  for (int code = 1; code <= 255; ++code) {
    const std::u16string reference = u"&#" + text::decimal(code) + u";";
    const char16_t c = codepage::toUnicode(static_cast<unsigned char>(code));
    replaceEvery(text, reference, std::u16string_view(&c, 1));
  }
  return text;
}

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
  for (int16_t index : arrWordIndex) words.push_back(restorePlaceholders(arrTokens[static_cast<std::size_t>(index)]));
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
        {u"&quot;", u"\""},        {u"&lt;", u"<"},          {u"&gt;", u">"},
        {u"&amp;", u"&"},          {u"&nbsp;", u" "},        {u"&NBSP;", u" "},
        {u"&Nbsp;", u" "},         {u"&euro;", u"\u20AC"},   {u"&reg;", u"\u00AE"},
        {u"&copy;", u"\u00A9"},    {u"&yen;", u"\u00A5"},    {u"&trade;", u"\u2122"},
    };
    for (const auto& [entity, character] : kNamed) replaceEvery(decoded, entity, character);
  }
  if (decoded.find(u"&#") != std::u16string::npos) decoded = decodeNumericReferences(std::move(decoded));
  return decoded;
}

std::vector<std::u16string> OrthexDocument::splitTokens(std::u16string_view text) {
  return cutTokens(text, [this](std::u16string part) {
    if (objSpellEngine == nullptr) {
      raise(kObjectRequired, u"Object required: the document needs a spell engine to cut a word at an apostrophe");
    }
    return objSpellEngine->binSpellCheck(std::move(part), false, false, true);
  });
}

void OrthexDocument::buildTokenTables(std::u16string_view text) {
  // Built aside and swapped in, so a failed cut leaves the previous text whole.
  std::vector<std::u16string> tokens = splitTokens(text);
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
