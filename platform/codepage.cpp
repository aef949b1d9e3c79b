#include "platform/codepage.h"

#include <array>

namespace qm::codepage {

namespace {

// Bytes 0x80 to 0x9F; every other byte is the character of the same value.
// The five undefined positions hold the control character of their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr std::array<char16_t, 256> makeForward() {
  std::array<char16_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<char16_t>(b);
  for (int i = 0; i < 32; ++i) t[0x80 + i] = kHigh[i];
  return t;
}

constexpr std::array<char16_t, 256> kForward = makeForward();

// The reverse of the 32 positions that differ from Latin-1. Characters below
// U+0100 are answered without this search; the others are few and hot
// (quotes, dashes, the euro sign), so a linear scan of one cache line of
// keys beats any map.
struct Reverse {
  std::array<char16_t, 32> chars;
  std::array<unsigned char, 32> bytes;
};

constexpr Reverse makeReverse() {
  Reverse r{};
  for (int i = 0; i < 32; ++i) {
    r.chars[i] = kHigh[i];
    r.bytes[i] = static_cast<unsigned char>(0x80 + i);
  }
  return r;
}

constexpr Reverse kReverse = makeReverse();

constexpr int kNone = -1;

// The byte of c, or kNone.
inline int lookup(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i)
    if (kReverse.chars[i] == c) return kReverse.bytes[i];
  return kNone;
}

}  // namespace

char16_t toUnicode(unsigned char byte) { return kForward[byte]; }

unsigned char toByte(char16_t c) {
  const int b = lookup(c);
  return b == kNone ? static_cast<unsigned char>('?') : static_cast<unsigned char>(b);
}

bool representable(char16_t c) { return lookup(c) != kNone; }

std::u16string decode(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = kForward[static_cast<unsigned char>(bytes[i])];
  return out;
}

std::string encode(std::u16string_view text, bool* lossless) {
  std::string out(text.size(), '\0');
  bool all = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int b = lookup(text[i]);
    if (b == kNone) {
      all = false;
      out[i] = '?';
    } else {
      out[i] = static_cast<char>(b);
    }
  }
  if (lossless) *lossless = all;
  return out;
}

}  // namespace qm::codepage
