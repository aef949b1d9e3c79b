#include "platform/word_list_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::wordlist {
namespace {

TEST(WordListText, DecodesEncodingAndLineEnds) {
  const struct {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      // Windows-style files read exactly as they always did.
      {"", u""},
      {"apple\r\nbanana\r\n", u"apple\r\nbanana\r\n"},
      {"caf\xE9\r\n\x80uro\r\n", u"café\r\n€uro\r\n"},
      {"\x81\x8D\x8F\x90\x9D", u"\x0081\x008D\x008F\x0090\x009D"},
      // A lone "\xC3" is no UTF-8, so the whole file stays Windows-1252.
      {"caf\xC3\r\nth\xC3\xA9", u"cafÃ\r\nthÃ©"},
      // LF alone ends a line too; CR alone does not.
      {"apple\nbanana\n", u"apple\r\nbanana\r\n"},
      {"a\n\nb", u"a\r\n\r\nb"},
      {"\nx", u"\r\nx"},
      {"a\r\nb\nc", u"a\r\nb\r\nc"},
      {"a\rb", u"a\rb"},
      // UTF-8 with characters beyond ASCII, with or without a byte order mark.
      {"caf\xC3\xA9\nna\xC3\xAFve\n\xC5\x82\xC3\xB3" "d\xC5\xBA", u"café\r\nnaïve\r\nłódź"},
      {"\xEF\xBB\xBF" "apple\r\nbanana", u"apple\r\nbanana"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      // After a byte order mark the file is UTF-8 whatever follows.
      {"\xEF\xBB\xBF" "caf\xE9", u"caf\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeFileText(c.bytes), c.text) << c.bytes;
}

TEST(WordListText, RecognisesWellFormedUtf8Only) {
  const struct {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"\xC3\xA9", true},
      {"\xE2\x82\xAC", true},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xC3", false},              // cut short
      {"\xE2\x82", false},          // cut short
      {"\xC0\x80", false},          // overlong
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xE9t\xE9", false},  // Windows-1252 "été"
      {"\xC3\xA9\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isUtf8(c.bytes), c.utf8) << c.bytes;
}

}  // namespace
}  // namespace qm::wordlist
