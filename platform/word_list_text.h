// The text of a word-list file as people write it: a site's custom word list
// or its "banned.txt", saved by a Windows editor (Windows-1252, CR LF) or by a
// Linux one (UTF-8, LF).
//
// Encoding: a file that starts with a UTF-8 byte order mark, or that is valid
// UTF-8 and holds at least one byte above 0x7F, is UTF-8 (the mark is dropped;
// after a mark, invalid bytes read as U+FFFD). Any other file is Windows-1252,
// byte for byte. Pure ASCII reads the same either way. A Windows-1252 file that
// happens to form valid UTF-8 ("Ã©" for "é") is read as UTF-8: real word lists
// almost never hold such pairs, while a UTF-8 list read as Windows-1252 would
// lose every accented word.
//
// Line ends: every LF that has no CR just before it becomes CR LF, so callers
// split at CR LF alone and a CR LF file reads exactly as it always did. A lone
// CR is left as it is.
//
// Example: "caf\xC3\xA9\nth\xC3\xA9" gives u"café\r\nthé";
//          "caf\xE9\r\nth\xE9" gives u"café\r\nthé" too.
// Pure and thread-safe; linear in the size of the file.
#pragma once

#include <string>
#include <string_view>

#include "platform/export.h"
#include "platform/text.h"

namespace qm::wordlist {

QM_EXPORT std::u16string decodeFileText(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 (platform/text.h).
using text::isUtf8;

}  // namespace qm::wordlist
