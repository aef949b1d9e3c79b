/*
 * Tests the Windows-1252 mapping in both directions: chosen bytes against their characters, a
 * round trip of all 256 bytes, characters outside the page falling back to 63, and whole-string
 * decode and encode with the lossless flag.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace qm::codepage {
namespace {

TEST(Codepage, BytesAndCharactersBothWays) {
  struct Case {
    unsigned char byte;
    char16_t c;
  };
  // Covers the ASCII edges, the five undefined bytes mapped to their own control value, bytes
  // whose characters differ from Latin-1, and Latin-1 bytes from 0xA0 up.
  const Case cases[] = {
      {0x00, 0x0000}, {0x41, u'A'},   {0x7F, 0x007F}, {0x80, u'€'}, {0x81, 0x0081}, {0x8A, u'Š'},
      {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, u'’'}, {0x9A, u'š'},   {0x9D, 0x009D},
      {0x9F, u'Ÿ'},   {0xA0, 0x00A0}, {0xA3, u'£'},   {0xDF, u'ß'}, {0xFF, u'ÿ'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toUnicode(c.byte), c.c) << int(c.byte);
    EXPECT_EQ(toByte(c.c), c.byte) << int(c.byte);
    EXPECT_TRUE(representable(c.c));
  }
}

TEST(Codepage, EveryByteRoundTrips) {
  for (int b = 0; b < 256; ++b) EXPECT_EQ(toByte(toUnicode(static_cast<unsigned char>(b))), b);
}

TEST(Codepage, UnrepresentableCharactersBecomeQuestionMark) {
  // 0x80 and 0x9A as code points are C1 controls the code page does not hold:
  // their bytes belong to € and š.
  for (char16_t c : {u'Ā', u'Ж', u'日', char16_t(0x0080), char16_t(0x009A), char16_t(0xD800), char16_t(0xFFFD)}) {
    EXPECT_EQ(toByte(c), 63) << int(c);
    EXPECT_FALSE(representable(c)) << int(c);
  }
  EXPECT_TRUE(representable(u'?'));
}

TEST(Codepage, DecodeAndEncodeStrings) {
  EXPECT_EQ(decode("caf\xE9 \x80\x9D"), u"café €\x009D");
  bool lossless = false;
  EXPECT_EQ(encode(u"café €", &lossless), "caf\xE9 \x80");
  EXPECT_TRUE(lossless);
  EXPECT_EQ(encode(u"Жa?", &lossless), "?a?");
  EXPECT_FALSE(lossless);
  EXPECT_EQ(encode(u""), "");
  // The explicit length keeps the embedded NUL; a plain literal would stop before it and test an
  // empty string.
  EXPECT_EQ(decode(std::string("\0x", 2)), std::u16string(u"\0x", 2));
}

}  // namespace
}  // namespace qm::codepage
