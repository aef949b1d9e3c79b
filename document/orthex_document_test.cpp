/*
 * Tests for OrthexDocument and the tokenizer it cuts with. The DocumentTest fixture gives each
 * test a fresh OrthexChecker that knows no dictionary, wired in SetUp, and a document, so the
 * answers to the apostrophe question come only from the parts a test passes to knowWords. Fixed
 * cases pin the cut, the placeholders, the errors and the pass limit. Randomized rounds then check
 * three things: the numeric decoder against one replaceAll per code, the hand-written matchers
 * against their regexes, and the whole cut against referenceCut, a plain re-reading of its rules.
 */
#include "document/orthex_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "document/tokenizer.h"
#include "engine/orthex_checker.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "platform/regex.h"
#include "platform/text.h"

namespace qm::document {
namespace {

using Strings = std::vector<std::u16string>;

// Formats a token list for failure messages as {"a" "b" }, quoting each token so that empty tokens
// and runs of blanks stay visible.
std::string utf8(const Strings& list) {
  std::string out = "{";
  for (const auto& s : list) out += "\"" + text::toUtf8(s) + "\" ";
  return out + "}";
}

// An engine that knows no dictionary; SafeWords decides which contractions
// are words of their own (the tokenizer asks with case mistakes ignored).
class DocumentTest : public ::testing::Test {
 protected:
  // The document keeps a call into `engine` through its pointer; `engine` is declared before
  // `document`, so it is destroyed after it.
  void SetUp() override { document.SpellEngine(&engine); }
  // The question is asked with the apostrophe included, so a known part ends in one: with "don'"
  // known, "don't" is cut as "don'" and "t".
  void knowWords(const Strings& words) { engine.SafeWords(Variant::fromStrings(words)); }

  engine::OrthexChecker engine;
  OrthexDocument document;
};

struct CutCase {
  const char* what;
  std::u16string text;
  Strings tokens;
  Strings words;
};

TEST_F(DocumentTest, CutsTextsIntoTokensAndWords) {
  // Only "don'" is known, so "won't" below stays one token while "don't" and "don’t" are cut after
  // the apostrophe.
  knowWords({u"don'"});
  const CutCase cases[] = {
      {"empty", u"", {}, {}},
      {"blank", u"   ", {}, {}},
      {"one character", u"a", {u"a"}, {u"a"}},
      {"outer blanks go, inner runs stay", u"  teh   cat ", {u"teh", u"   ", u"cat"}, {u"teh", u"cat"}},
      {"comma and blank", u"red, blue", {u"red", u", ", u"blue"}, {u"red", u"blue"}},
      {"numbers keep , and .", u"1,000 or 3.14", {u"1,000", u" ", u"or", u" ", u"3.14"}, {u"1,000", u"or", u"3.14"}},
      {"full stop and blank", u"end. Next", {u"end", u". ", u"Next"}, {u"end", u"Next"}},
      {"final full stop", u"end.", {u"end", u"."}, {u"end"}},
      {"dotted abbreviation", u"e.g. U.S.A. now", {u"e.g.", u" ", u"U.S.A.", u" ", u"now"}, {u"e.g.", u"U.S.A.", u"now"}},
      {"hyphenated word", u"well-known", {u"well", u"-", u"known"}, {u"well", u"known"}},
      {"hyphen in e-mail address before a blank", u"mail john-doe@example.com now",
       {u"mail", u" ", u"john-doe@example.com", u" ", u"now"}, {u"mail", u"john-doe@example.com", u"now"}},
      {"hyphen in e-mail address at the end", u"john-doe@example.com", {u"john", u"-", u"doe@example.com"},
       {u"john", u"doe@example.com"}},
      {"hyphen before an @ after the blank", u"a-b x@y", {u"a", u"-", u"b", u" ", u"x@y"}, {u"a", u"b", u"x@y"}},
      {"known contraction", u"I don't", {u"I", u" ", u"don'", u"t"}, {u"I", u"don'", u"t"}},
      {"known contraction, typographic apostrophe", u"don\u2019t", {u"don\u2019", u"t"}, {u"don\u2019", u"t"}},
      {"unknown contraction", u"won't go", {u"won't", u" ", u"go"}, {u"won't", u"go"}},
      {"possessive", u"dogs' bowl", {u"dogs", u"' ", u"bowl"}, {u"dogs", u"bowl"}},
      {"quoted word", u"'quoted'", {u"'", u"quoted", u"'"}, {u"quoted"}},
      {"tags", u"<b>bold</b> text", {u"<b>", u"bold", u"</b> ", u"text"}, {u"bold", u"text"}},
      {"comment tag", u"a<!-- x -->b", {u"a", u"<!-- x -->", u"b"}, {u"a", u"b"}},
      {"angle bracket and blank", u"a < b", {u"a", u" < ", u"b"}, {u"a", u"b"}},
      {"URL runs to the blank", u"see http://example.com/a-b?c=d, now",
       {u"see", u" ", u"http://example.com/a-b?c=d,", u" ", u"now"}, {u"see", u"http://example.com/a-b?c=d,", u"now"}},
      {"URL ends at a tag", u"ftp://f.net/x<b>", {u"ftp://f.net/x", u"<b>"}, {u"ftp://f.net/x"}},
      {"URL ends at U+0161", u"https://x.org\u0161a", {u"https://x.org", u"\u0161a"}, {u"https://x.org", u"\u0161a"}},
      {"capital URL prefix, host without two dots", u"HTTP://EXAMPLE.COM/A-B now",
       {u"HTTP://EXAMPLE.COM", u"/", u"A", u"-", u"B", u" ", u"now"}, {u"HTTP://EXAMPLE.COM", u"A", u"B", u"now"}},
      {"capital URL prefix, host with two dots", u"HTTP://WWW.EXAMPLE.COM/PATH now",
       {u"HTTP://WWW.EXAMPLE.COM/PATH", u" ", u"now"}, {u"HTTP://WWW.EXAMPLE.COM/PATH", u"now"}},
      {"slash between words", u"and/or", {u"and", u"/", u"or"}, {u"and", u"or"}},
      {"colon", u"note: this", {u"note", u": ", u"this"}, {u"note", u"this"}},
      {"entities", u"fish &amp; chips&#65;", {u"fish", u" & ", u"chipsA"}, {u"fish", u"chipsA"}},
      {"yen entity", u"&yen;100", {u"\u00A5100"}, {}},
      {"line break", u"one\r\ntwo", {u"one", u"\r\n", u"two"}, {u"one", u"two"}},
      {"bar", u"a|b", {u"a", u"|", u"b"}, {u"a", u"b"}},
      {"tab is no separator", u"one\ttwo", {u"one\ttwo"}, {u"one\ttwo"}},
      {"lone LF is no separator", u"one\ntwo", {u"one\ntwo"}, {u"one\ntwo"}},
      {"signs and symbols", u"-5 +3 $4", {u"-", u"5", u" ", u"+3", u" ", u"$4"}, {u"5", u"+3"}},
      {"non-Latin and non-BMP", u"\u041C\u043E\u0441\u043A\u0432\u0430, \U0001F600!",
       {u"\u041C\u043E\u0441\u043A\u0432\u0430", u", ", u"\U0001F600", u"!"}, {u"\u041C\u043E\u0441\u043A\u0432\u0430"}},
  };
  // Every case reuses one document, so each Text call must replace all three tables; an empty case
  // that follows a full one would show tokens left behind.
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    document.Text(c.text);
    EXPECT_EQ(document.Tokens(), c.tokens) << utf8(document.Tokens());
    EXPECT_EQ(document.Words(), c.words) << utf8(document.Words());
  }
}

TEST_F(DocumentTest, KeepsPlaceholdersInsideAndRestoresThemOutside) {
  document.Text(u"a|b\r\nc");
  // Inside the document the bar is U+008D and CR LF is the single U+009D, so "a|b\r\nc" is five
  // tokens.
  EXPECT_EQ(document.arrTokens, (Strings{u"a", u"\u008D", u"b", u"\u009D", u"c"}));
  EXPECT_EQ(document.Text(), u"a|b\r\nc");
  // The two placeholders are reserved: met in a text, they mean what they stand for.
  document.Text(u"a\u009Db&#141;c");
  EXPECT_EQ(document.Text(), u"a\r\nb|c");
}

TEST_F(DocumentTest, ApostropheQuestionNeedsAnEngine) {
  OrthexDocument lonely;
  // No apostrophe here has a letter on both sides, so the question is never asked and a document
  // without an engine can cut this text.
  lonely.Text(u"dogs' bowl, 'quoted'");  // no apostrophe between letters: no question
  EXPECT_EQ(lonely.Words(), (Strings{u"dogs", u"bowl", u"quoted"}));
  try {
    lonely.Text(u"don't");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kObjectRequired);
  }
  // The failed cut raised before buildTokenTables swapped anything in, so the previous text is
  // still held.
  EXPECT_EQ(lonely.Text(), u"dogs' bowl, 'quoted'");
  // nullptr picks the overload that does nothing, so the question stays empty and the next
  // apostrophe between letters still raises.
  lonely.SpellEngine(nullptr);  // ignored
  EXPECT_THROW(lonely.Text(u"don't"), Error);
  lonely.SpellEngine(&engine);
  // This engine knows no parts here, so it answers no for "don'" and "don't" stays a single word.
  lonely.Text(u"don't");
  EXPECT_EQ(lonely.Words(), (Strings{u"don't"}));
}

TEST(Tokenizer, WordIndexOutsideTheTokensIsAnError) {
  OrthexDocument document;
  document.Text(u"a b");
  // "a b" gives tokens a, " ", b and word indexes 0 and 2; after the pop, index 2 lies past the
  // end and Words must raise instead of reading it.
  document.arrTokens.pop_back();
  try {
    document.Words();
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kSubscriptOutOfRange);
  }
}

TEST(Tokenizer, StopsAfterTheLastPass) {
  std::u16string text;
  // 20000 copies of "ab " hold more tokens than kMaxPasses allows, as the size check shows. Words
  // and blanks alternate, so with kMaxPasses even, as these assertions need, the last token is a
  // blank. That gives kMaxPasses / 2 words, the last at index kMaxPasses - 2.
  for (int i = 0; i < 20000; ++i) text += u"ab ";
  OrthexDocument document;
  document.Text(text);
  const Strings tokens = document.Tokens();
  ASSERT_EQ(tokens.size(), static_cast<std::size_t>(kMaxPasses));
  EXPECT_EQ(tokens.front(), u"ab");
  EXPECT_EQ(tokens.back(), u" ");
  EXPECT_EQ(document.arrWordIndex.size(), static_cast<std::size_t>(kMaxPasses / 2));
  EXPECT_EQ(document.arrWordIndex.back(), kMaxPasses - 2);
  // One character left after the last pass is still a token; two are dropped.
  std::u16string oneCharTokens;
  // kMaxPasses / 2 pairs of "a " use up every pass. The cut keeps one leftover character as an
  // extra token, so "b" makes kMaxPasses + 1 tokens, while a leftover of two characters, "bc", is
  // dropped. No apostrophe appears, so a null question is never called.
  for (int i = 0; i < kMaxPasses / 2; ++i) oneCharTokens += u"a ";
  EXPECT_EQ(cutTokens(oneCharTokens + u"b", nullptr).back(), u"b");
  EXPECT_EQ(cutTokens(oneCharTokens + u"b", nullptr).size(), static_cast<std::size_t>(kMaxPasses + 1));
  EXPECT_EQ(cutTokens(oneCharTokens + u"bc", nullptr).size(), static_cast<std::size_t>(kMaxPasses));
}

TEST(Tokenizer, TellsWhenTheCutDroppedTheEnd) {
  std::u16string full;
  for (int i = 0; i < kMaxPasses / 2; ++i) full += u"a ";
  struct Case {
    std::u16string text;
    bool cutShort;
  };
  // TextCutShort compares the summed token lengths with the text trimmed of outer blanks.
  const Case cases[] = {
      {u"  teh cat  ", false},
      {u"", false},
      {full + u"b  ", false},  // the last character is still a token; blanks after it are trimmed
      {full + u"bc", true},
      {full + u"b dog", true},
  };
  OrthexDocument document;
  for (const Case& c : cases) {
    document.Text(c.text);
    EXPECT_EQ(document.TextCutShort(), c.cutShort) << c.text.size();
  }
}

TEST(Tokenizer, AsksOnlyAboutShortParts) {
  std::u16string word;
  // The part asked at the apostrophe at position p is p + 1 long, so the asked lengths are 2, 4, 6
  // and so on. Each answer is no and the word stays one token. The longest part asked equals
  // kMaxAskedPartLength, and the count of questions is half of it, as the assertions expect.
  for (int i = 0; i < 5000; ++i) word += u"a'";
  word += u"a";
  std::size_t questions = 0;
  std::size_t longest = 0;
  const Strings tokens = cutTokens(word, [&](std::u16string part) {
    ++questions;
    longest = std::max(longest, part.size());
    return false;
  });
  EXPECT_EQ(tokens, Strings{word});
  EXPECT_EQ(longest, kMaxAskedPartLength);
  EXPECT_EQ(questions, kMaxAskedPartLength / 2);
}

TEST(Tokenizer, DecodesEntitiesInOrder) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"&quot;&lt;&gt;&amp;", u"\"<>&"},
      {u"&nbsp;&NBSP;&Nbsp;&NbSp;", u"   &NbSp;"},
      {u"&euro;&reg;&copy;&yen;&trade;", u"\u20AC\u00AE\u00A9\u00A5\u2122"},
      {u"&amp;nbsp; &amp;lt; &amp;euro;", u"  &lt; \u20AC"},  // "&amp;" goes after "&lt;", before the rest
      {u"&amp without semicolon", u"&amp without semicolon"},
      {u"&#65;&#1;&#255;&#128;&#157;", u"A\u0001\u00FF\u20AC\u009D"},
      {u"&#0065; &#256; &#x41; &#65 &#;", u"&#0065; &#256; &#x41; &#65 &#;"},
      {u"&#38;#65; &#38;#37;", u"A &#37;"},  // codes are decoded in ascending order
      {u"&#&#53;&#53;; &#&#57;;", u"7 &#9;"},
      {u"&amp;#65;", u"A"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(OrthexDocument::decodeEntities(in), out) << text::toUtf8(in);
  }
  // Only the CR LF pair becomes a placeholder; a lone CR, a lone LF and LF CR pass through.
  EXPECT_EQ(OrthexDocument::prepareText(u"a\r\nb|c\rd\n\r"), u"a\u009Db\u008Dc\rd\n\r");
  EXPECT_EQ(OrthexDocument::restorePlaceholders(u"a\u009Db\u008Dc"), u"a\r\nb|c");
}

// Numeric references decoded as the rule reads: one pass over the whole text
// per code, in ascending order.
TEST(Tokenizer, DecodesNumericReferencesAsPassesPerCodeWould) {
  // Among the pieces the only letter is "a", so no named entity can form and the comparison covers
  // numeric decoding alone. "&#5" and the digit pieces let references be formed by decoding.
  const Strings pieces = {u"&", u"#", u"&#", u";", u"0", u"1", u"2", u"3", u"5", u"9", u"&#38;", u"&#35;",
                          u"&#59;", u"&#49;", u"&#53;", u"&#5", u"&#57;", u"a"};
  std::mt19937 random(11);
  for (int round = 0; round < 5000; ++round) {
    std::u16string text;
    const int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    std::u16string expected = text;
    // The expected text is built only when "&#" is present, mirroring the guard in decodeEntities.
    if (text::contains(expected, u"&#")) {
      for (int code = 1; code <= 255; ++code) {
        const char16_t c = codepage::toUnicode(static_cast<unsigned char>(code));
        expected = text::replaceAll(expected, u"&#" + text::decimal(code) + u";", std::u16string(1, c));
      }
    }
    ASSERT_EQ(OrthexDocument::decodeEntities(text), expected) << text::toUtf8(text);
  }
}

TEST(Tokenizer, SeparatorTestIsASubstringTest) {
  // isSeparator finds its whole argument inside kSeparators. The empty string always matches, and
  // a run matches only where it appears in that order, so ". " passes and ", " fails.
  EXPECT_TRUE(OrthexDocument::isSeparator(u""));
  EXPECT_TRUE(OrthexDocument::isSeparator(u". "));
  EXPECT_TRUE(OrthexDocument::isSeparator(u"()&"));
  EXPECT_FALSE(OrthexDocument::isSeparator(u", "));
  EXPECT_FALSE(OrthexDocument::isSeparator(u"-"));
  // For one character, the substring test must agree with isSeparatorChar over the whole BMP.
  for (unsigned c = 0; c <= 0xFFFF; ++c) {
    const char16_t ch = static_cast<char16_t>(c);
    ASSERT_EQ(isSeparatorChar(ch), OrthexDocument::isSeparator(std::u16string_view(&ch, 1))) << c;
  }
}

// The hand-written matchers against the patterns they stand for.
TEST(Tokenizer, MatchersAgreeWithTheirPatterns) {
  const Regex numeric(u"^(?:[+-]?[0-9][0-9,]*(\\.[0-9]*)?|[+-]?\\.[0-9]+)$");
  const Regex tag(u"<(.|\\n)+?>");
  // The alphabet holds signs, digits, a dot, a comma, brackets and a newline, enough to reach each
  // branch of both patterns in strings of up to six characters.
  const std::u16string alphabet = u"+-.,09<>\na";
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::u16string s;
    const int length = static_cast<int>(random() % 7);
    for (int i = 0; i < length; ++i) s += alphabet[random() % alphabet.size()];
    ASSERT_EQ(isNumericToken(s), numeric.test(s)) << text::toUtf8(s);
    ASSERT_EQ(OrthexDocument::isHtmlTag(s), tag.test(s)) << text::toUtf8(s);
  }
}

// The cut as its rules read, searching the remaining text afresh at every
// step: the reference for the cut's incremental bookkeeping.
Strings referenceCut(std::u16string_view text, const ApostropheQuestion& ask) {
  const auto isSep = [](char16_t c) { return kSeparators.find(c) != std::u16string_view::npos; };
  const auto isApostrophe = [](char16_t c) { return std::u16string_view(u"'`\u00B4\u2019\u2018").find(c) != std::u16string_view::npos; };
  std::u16string t = text::trim(text);
  Strings tokens;
  bool inTag = false, inUrl = false;
  // One token per pass, until one character or none is left or kMaxPasses tokens are made. `inTag`
  // and `inUrl` carry over from one pass to the next.
  for (int pass = 0; t.size() > 1 && pass < kMaxPasses; ++pass) {
    // `sepToken` says whether the token being grown is a run of separators; a hyphen at the start
    // counts as one.
    bool sepToken = isSep(t[0]) || t[0] == u'-';
    std::size_t p = 0, length = std::u16string::npos;
    while (p < t.size() && length == std::u16string::npos) {
      const char16_t ch = t[p], prev = p ? t[p - 1] : u' ', next = p + 1 < t.size() ? t[p + 1] : u' ';
      bool cut = false;
      if (inTag) {
        inTag = ch != u'>';
        sepToken = true;
      } else if (inUrl) {
        if (std::u16string_view(u" <>\u0161").find(ch) != std::u16string_view::npos) {
          inUrl = false;
          cut = true;
        }
      } else {
        // URL mode starts when the remaining text begins with a scheme; the test is repeated at
        // each position of the scan.
        if (t.starts_with(u"http:") || t.starts_with(u"https:") || t.starts_with(u"ftp:")) inUrl = true;
        if (ch == u'-') {
          const auto at = t.find(u'@'), blank = t.find(u' ');
          cut = !(at != t.npos && blank != t.npos && at < blank) && !sepToken;
        } else if (isApostrophe(ch)) {
          // Only parts of up to kMaxAskedPartLength are asked, with every apostrophe form changed
          // to "'". A yes ends the token right after the apostrophe.
          if (text::isLetter(prev) && text::isLetter(next) && p + 1 <= kMaxAskedPartLength) {
            std::u16string part = t.substr(0, p + 1);
            for (auto& c : part) c = isApostrophe(c) ? u'\'' : c;
            if (ask(part)) length = p + 1;
          }
          cut = text::isLetter(prev) && text::isLetter(next) != !sepToken;
        } else if (ch == u':') {
          // After "://" the scan jumps to its last slash, so neither the colon nor the slashes
          // cut.
          if (t.size() > 4 && t.substr(p, 3) == u"://") p += 2;
          else cut = !sepToken;
        } else if (ch == u'/') {
          const auto blank = t.find(u' ');
          const bool domain = text::isLetter(prev) && text::isLetter(next) && blank != t.npos &&
                              text::split(t.substr(0, blank + 1), u".").size() >= 3;
          cut = sepToken ? domain : !domain;
        } else if (ch == u'.' || ch == u',') {
          bool near = isSep(next) || isSep(prev);
          // A dot two places after another dot, with a non-dot between, is kept as part of the
          // token, so "U.S.A." ends with its dot.
          if (ch == u'.' && near && p + 1 > 2 && prev != u'.' && t[p - 2] == u'.') near = false;
          cut = sepToken != near;
        } else {
          // A tag opens at "<" followed by "/", "!" or a letter. Every character up to ">" then
          // stays in the token, and the token counts as a separator.
          if (ch == u'<' && (next == u'/' || next == u'!' || text::isLetter(next))) inTag = true;
          cut = isSep(ch) != sepToken;
        }
      }
      if (length != std::u16string::npos) break;
      if (cut) length = p;
      else ++p;
    }
    if (length == std::u16string::npos) length = t.size();
    tokens.push_back(t.substr(0, length));
    t.erase(0, length);
    // A single character left after a pass becomes a token at once.
    if (t.size() == 1) tokens.push_back(std::exchange(t, u""));
  }
  // This covers a one-character text, where the loop never runs, and the one character left when
  // the passes run out.
  if (t.size() == 1) tokens.push_back(t);
  return tokens;
}

std::u16string randomText(std::mt19937& random) {
  static const Strings pieces = {
      u"teh", u"cat", u"Don", u"don", u"l", u"rock", u"n", u"roll", u"na\u00EFve", u"\u03A9\u03BC\u03AD\u03B3\u03B1",
      u"\u041C\u043E\u0441\u043A\u0432\u0430", u"\u6771\u4EAC", u"e", u"g", u"U", u"S", u"14", u"1,000", u"3.5",
      u" ", u"  ", u".", u",", u";", u"!", u"?", u"-", u"--", u":", u"/", u"(", u")", u"\"", u"'", u"\u2019", u"`",
      u"\u00B4", u"\u2018", u"\u2026", u"\u2013", u"\u00AB", u"\u00BB", u"<b>", u"</b>", u"<!-- x -->",
      u"<a href=\"x\">", u"<", u">", u"< ", u"http://example.com/a-b?c=d", u"https://x.org", u"ftp://f.net/p",
      u"HTTP://WWW.EXAMPLE.COM/A", u"www.example.com/path", u"://", u"john-doe@example.com", u"@", u"a@b.c",
      u"\r\n", u"\r", u"\n", u"\t", u"|", u"\U0001F600", u"\U0001D518", std::u16string(1, u'\xD800'), u"\u0161",
      u"&amp;", u"&lt;", u"&#65;", u"&nbsp;", u"&#38;#65;", u"&", u"&#", u";",
  };
  // No piece is U+009D or U+008D, nor can pieces form "&#157;" or "&#141;":
  // those are read as the line break and the bar they stand for.
  std::u16string text;
  // Pieces include a lone surrogate, non-BMP characters, a lone CR, a lone LF, partial entities
  // and URL fragments, and each text has 0 to 23 of them.
  const int count = static_cast<int>(random() % 24);
  for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
  return text;
}

TEST_F(DocumentTest, CutIsLosslessOverGeneratedTexts) {
  knowWords({u"don'", u"l'", u"rock'", u"Don'"});
  // This asks the engine the same way SpellEngine does, with case mistakes ignored, so
  // referenceCut gets the document's answers.
  const ApostropheQuestion ask = [this](std::u16string part) { return engine.binSpellCheck(part, false, false, true); };
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    const std::u16string text = randomText(random);
    SCOPED_TRACE(text::toUtf8(text));
    document.Text(text);
    const Strings tokens = document.Tokens();
    // The cut is lossless: the tokens, restored, join to the decoded text trimmed of outer blanks.
    ASSERT_EQ(text::join(tokens, u""), text::trim(OrthexDocument::decodeEntities(text)));
    ASSERT_EQ(document.Text(), text::join(tokens, u""));
    // The raw tables, still holding placeholders, must match the reference cut of the prepared
    // text.
    ASSERT_EQ(document.arrTokens, referenceCut(OrthexDocument::prepareText(text), ask));

    Strings words;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      ASSERT_FALSE(tokens[i].empty());
      // No raw bar may reach the tables; every bar must stand as U+008D.
      ASSERT_EQ(document.arrTokens[i].find(u'|'), std::u16string::npos);
      // The words rebuilt from the not-word flags must equal what Words returns through the index.
      if (!document.arrTokenIsNotWord[i]) words.push_back(tokens[i]);
    }
    ASSERT_EQ(document.Words(), words);
  }
}

}  // namespace
}  // namespace qm::document
