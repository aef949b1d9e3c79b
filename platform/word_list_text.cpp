#include "platform/word_list_text.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/text.h"

namespace qm::wordlist {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool hasHighByte(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::u16string crLfLineEnds(std::u16string text) {
  const auto bareLf = [&text](std::size_t at) { return text[at] == u'\n' && (at == 0 || text[at - 1] != u'\r'); };
  std::size_t extra = 0;
  for (std::size_t i = 0; i < text.size(); ++i) extra += bareLf(i) ? 1 : 0;
  if (extra == 0) return text;
  std::u16string out;
  out.reserve(text.size() + extra);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (bareLf(i)) out += u'\r';
    out += text[i];
  }
  return out;
}

}  // namespace

bool isUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    int need = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // valid range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      if (b == 0xE0) lo = 0xA0;  // overlong
      if (b == 0xED) hi = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;  // overlong
      if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    if (n - i - 1 < static_cast<std::size_t>(need)) return false;
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (int k = 2; k <= need; ++k) {
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    }
    i += static_cast<std::size_t>(need) + 1;
  }
  return true;
}

std::u16string decodeFileText(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) return crLfLineEnds(text::fromUtf8(bytes.substr(kByteOrderMark.size())));
  if (hasHighByte(bytes) && isUtf8(bytes)) return crLfLineEnds(text::fromUtf8(bytes));
  return crLfLineEnds(codepage::decode(bytes));
}

}  // namespace qm::wordlist
