/*
 * Turns the bytes of a word-list file into UTF-16 text. A leading byte order mark, or valid UTF-8
 * that holds a high byte, selects UTF-8; any other file goes through codepage::decode. Every
 * result then passes through crLfLineEnds.
 */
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
  // An LF counts as bare when it opens the text or follows anything other than CR.
  const auto bareLf = [&text](std::size_t at) { return text[at] == u'\n' && (at == 0 || text[at - 1] != u'\r'); };
  std::size_t extra = 0;
  // The first pass counts the CRs to add, so text without a bare LF comes back unchanged and the
  // output is reserved once. For "a\nb", extra is 1 and the output is "a\r\nb".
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

std::u16string decodeFileText(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) return crLfLineEnds(text::fromUtf8(bytes.substr(kByteOrderMark.size())));
  if (hasHighByte(bytes) && text::isUtf8(bytes)) return crLfLineEnds(text::fromUtf8(bytes));
  return crLfLineEnds(codepage::decode(bytes));
}

}  // namespace qm::wordlist
