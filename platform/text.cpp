#include "platform/text.h"

#include <unicode/uchar.h>

#include <cstdint>

namespace qm::text {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// ICU maps code points; a lone code unit that is half of a surrogate pair
// maps to itself, and no simple mapping of a BMP character leaves the BMP,
// but the guard keeps "one unit in, one unit out" true whatever ICU says.
char16_t mapUnit(char16_t c, UChar32 (*map)(UChar32)) {
  if (c < 0x80) return c;  // handled by the callers' ASCII fast path
  if (isSurrogate(c)) return c;
  const UChar32 m = map(c);
  return (m >= 0 && m <= 0xFFFF && !isSurrogate(static_cast<char32_t>(m))) ? static_cast<char16_t>(m) : c;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

char16_t toUpper(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  return mapUnit(c, u_toupper);
}

char16_t toLower(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  return mapUnit(c, u_tolower);
}

std::u16string toUpper(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = toUpper(c);
  return out;
}

std::u16string toLower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = toLower(c);
  return out;
}

bool isLetter(char16_t c) { return toUpper(c) != toLower(c); }

bool sameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && toUpper(a[i]) != toUpper(b[i])) return false;
  return true;
}

std::u16string trimLeft(std::u16string_view s) {
  const auto first = s.find_first_not_of(u' ');
  return first == std::u16string_view::npos ? std::u16string() : std::u16string(s.substr(first));
}

std::u16string trimRight(std::u16string_view s) {
  const auto last = s.find_last_not_of(u' ');
  return last == std::u16string_view::npos ? std::u16string() : std::u16string(s.substr(0, last + 1));
}

std::u16string trim(std::u16string_view s) {
  const auto first = s.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  const auto last = s.find_last_not_of(u' ');
  return std::u16string(s.substr(first, last - first + 1));
}

namespace {

// One UTF-8 sequence: its code point and the byte after it when well-formed,
// else the byte that broke it (the one after an invalid first byte).
struct Utf8Sequence {
  char32_t code = 0;
  std::size_t end = 0;
  bool ok = false;
};

// The sequence that begins with the byte p[i] (0x80 or above). Well-formed
// excludes overlong forms, encoded surrogates and anything above U+10FFFF.
Utf8Sequence sequenceAt(const unsigned char* p, std::size_t n, std::size_t i) {
  const unsigned char b = p[i];
  Utf8Sequence s;
  s.end = i + 1;
  int need = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // valid range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
    s.code = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    s.code = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;  // excludes encoded surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    s.code = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return s;
  }
  for (int k = 0; k < need; ++k, ++s.end) {
    if (s.end >= n) return s;
    const unsigned char t = p[s.end];
    if (t < (k == 0 ? lo : 0x80) || t > (k == 0 ? hi : 0xBF)) return s;
    s.code = (s.code << 6) | (t & 0x3F);
  }
  s.ok = true;
  return s;
}

}  // namespace

// Decodes with one U+FFFD per maximal ill-formed subsequence (the practice
// Unicode recommends), so a truncated sequence costs one replacement and the
// byte that broke it is decoded afresh.
std::u16string fromUtf8(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      out.push_back(p[i]);
      ++i;
      continue;
    }
    const Utf8Sequence s = sequenceAt(p, n, i);
    i = s.end;  // after a broken sequence: the byte that broke it
    if (!s.ok) {
      out.push_back(kReplacement);
    } else if (s.code >= 0x10000) {
      const char32_t c = s.code - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(s.code));
    }
  }
  return out;
}

bool isUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const Utf8Sequence s = sequenceAt(p, n, i);
    if (!s.ok) return false;
    i = s.end;
  }
  return true;
}

std::string toUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else if (isSurrogate(c)) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}

std::u16string replaceAll(std::u16string_view s, std::u16string_view from, std::u16string_view to) {
  if (from.empty()) return std::u16string(s);
  std::u16string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = s.find(from, pos);
    if (hit == std::u16string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

std::vector<std::u16string> split(std::u16string_view s, std::u16string_view sep) {
  std::vector<std::u16string> parts;
  if (s.empty()) return parts;
  if (sep.empty()) {
    parts.emplace_back(s);
    return parts;
  }
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = s.find(sep, pos);
    if (hit == std::u16string_view::npos) break;
    parts.emplace_back(s.substr(pos, hit - pos));
    pos = hit + sep.size();
  }
  parts.emplace_back(s.substr(pos));
  return parts;
}

std::u16string join(const std::vector<std::u16string>& parts, std::u16string_view sep) {
  std::size_t size = 0;
  for (const auto& p : parts) size += p.size() + sep.size();
  std::u16string out;
  out.reserve(size);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out.append(sep);
    out.append(parts[i]);
  }
  return out;
}

bool contains(std::u16string_view s, std::u16string_view part) { return s.find(part) != std::u16string_view::npos; }
bool startsWith(std::u16string_view s, std::u16string_view prefix) { return s.starts_with(prefix); }
bool endsWith(std::u16string_view s, std::u16string_view suffix) { return s.ends_with(suffix); }

std::u16string decimal(long long n) {
  // Works on the unsigned magnitude so the most negative value does not overflow.
  unsigned long long m = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  char16_t buf[24];
  char16_t* end = buf + 24;
  char16_t* p = end;
  do {
    *--p = static_cast<char16_t>(u'0' + m % 10);
    m /= 10;
  } while (m);
  if (n < 0) *--p = u'-';
  return std::u16string(p, end);
}

}  // namespace qm::text
