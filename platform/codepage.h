// The single-byte code page of dictionary files: Windows-1252, fixed.
// The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// map to the control characters of the same value. A character the code page
// cannot represent converts to 63 ("?"). This one table serves reading files,
// the bucket code of a word and the letter filter of the phonetic key.
#pragma once

#include <string>
#include <string_view>

namespace qm::codepage {

char16_t toUnicode(unsigned char byte);
// The byte for a character, 63 when it has none.
unsigned char toByte(char16_t c);
// Whether the character has a byte of its own (63 is then only "?" itself).
bool representable(char16_t c);

std::u16string decode(std::string_view bytes);
// Unrepresentable characters become "?"; *lossless (when given) reports whether all were representable.
std::string encode(std::u16string_view text, bool* lossless = nullptr);

}  // namespace qm::codepage
