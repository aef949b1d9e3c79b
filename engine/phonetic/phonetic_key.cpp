// The sound-alike key. Stored language dictionaries carry their keys
// precomputed, so every rule here is reproduced exactly as those keys were
// made, quirks included (the shared silent mark, Y as a vowel, the cut at four
// codes). Do not "fix" a rule without rebuilding every stored dictionary.

#include <algorithm>
#include <array>
#include <string>

#include "engine/phonetic/phonetic_key.h"

#include "platform/codepage.h"
#include "platform/text.h"

namespace qm::engine::phonetic {

namespace {

// The accent folding of one character: up to two plain letters, or the
// character itself. Every replacement finds a single non-ASCII character and
// writes ASCII letters only, so folding character by character gives the same
// result as the whole-string replacements done one after another.
struct Folded {
  char16_t c[2];
  int n;
};

// The table reads best with each letter's forms on one line.
// clang-format off
constexpr Folded fold(char16_t ch) {
  switch (ch) {
    case u'\u0178': case u'\u00DD': case u'\u00FD': case u'\u00FF':
      return {{u'Y'}, 1};
    case u'\u00C0': case u'\u00C1': case u'\u00C2': case u'\u00C3': case u'\u00C4': case u'\u00C5':
    case u'\u00E0': case u'\u00E1': case u'\u00E2': case u'\u00E3': case u'\u00E4': case u'\u00E5':
      return {{u'A'}, 1};
    case u'\u00C8': case u'\u00C9': case u'\u00CA': case u'\u00CB':
    case u'\u00E8': case u'\u00E9': case u'\u00EA': case u'\u00EB':
      return {{u'E'}, 1};
    case u'\u00CC': case u'\u00CD': case u'\u00CE': case u'\u00CF':
    case u'\u00EC': case u'\u00ED': case u'\u00EE': case u'\u00EF':
      return {{u'I'}, 1};
    // Neither small o with grave (U+00F2) nor capital O with stroke (U+00D8)
    // folds: the stored keys were made with this set.
    case u'\u00D2': case u'\u00D3': case u'\u00D4': case u'\u00D5': case u'\u00D6':
    case u'\u00F3': case u'\u00F4': case u'\u00F5': case u'\u00F6': case u'\u00F8':
      return {{u'O'}, 1};
    case u'\u00D9': case u'\u00DA': case u'\u00DB': case u'\u00DC':
    case u'\u00F9': case u'\u00FA': case u'\u00FB': case u'\u00FC':
      return {{u'U'}, 1};
    case u'\u0152': case u'\u0153':
      return {{u'O', u'E'}, 2};
    case u'\u00C6': case u'\u00E6':
      return {{u'A', u'E'}, 2};
    case u'\u00DF':
      return {{u'S', u'S'}, 2};
    case u'\u0160': case u'\u0161':
      return {{u'S', u'H'}, 2};
    case u'\u017D':  // only the capital: a small z with caron is upper-cased first
      return {{u'S'}, 1};
    case u'\u00D1': case u'\u00F1':
      return {{u'N'}, 1};
    case u'\u00F0': case u'\u00D0': case u'\u00DE': case u'\u00FE':
      return {{u'T', u'H'}, 2};
    default:
      return {{ch}, 1};
  }
}
// clang-format on

constexpr bool in(char16_t c, std::u16string_view set) { return c != 0 && set.find(c) != set.npos; }

constexpr std::u16string_view kVowels = u"AEIOUY";
constexpr std::u16string_view kFrontVowels = u"EIY";
constexpr std::u16string_view kSilencingH = u"CSPTG";

// The letters A to Z of a word after upper-casing and folding. Words up to the
// inline capacity need no allocation; longer ones spill into a string.
class Letters {
 public:
  explicit Letters(std::u16string_view word) {
    for (char16_t raw : word) {
      const Folded f = fold(text::toUpper(raw));
      for (int k = 0; k < f.n; ++k) {
        const unsigned char code = codepage::toByte(f.c[k]);
        if (code >= 65 && code <= 90) push(static_cast<char16_t>(code));
      }
    }
  }
  std::size_t size() const { return size_; }
  char16_t* data() { return heap_.empty() ? inline_.data() : heap_.data(); }
  void erase(std::size_t pos) {
    char16_t* d = data();
    std::copy(d + pos + 1, d + size_, d + pos);
    --size_;
    if (!heap_.empty()) heap_.resize(size_);
  }

 private:
  void push(char16_t c) {
    if (heap_.empty() && size_ < inline_.size()) {
      inline_[size_++] = c;
      return;
    }
    if (heap_.empty()) heap_.assign(inline_.data(), size_);
    heap_.push_back(c);
    ++size_;
  }
  std::array<char16_t, 64> inline_{};
  std::u16string heap_;
  std::size_t size_ = 0;
};

// The key under construction: at most four codes are kept, but X writes two
// and may briefly reach five.
class Key {
 public:
  void add(char16_t c) { buf_[n_++] = c; }
  void add(char16_t c1, char16_t c2) {
    add(c1);
    add(c2);
  }
  std::size_t size() const { return n_; }
  std::u16string result() const { return std::u16string(buf_.data(), std::min<std::size_t>(n_, 4)); }

 private:
  std::array<char16_t, 5> buf_{};
  std::size_t n_ = 0;
};

}  // namespace

std::u16string foldAccents(std::u16string_view word) {
  std::u16string out;
  out.reserve(word.size());
  for (char16_t ch : word) {
    const Folded f = fold(ch);
    out.append(f.c, static_cast<std::size_t>(f.n));
  }
  return out;
}

// Out-of-range reads give the empty string instead of an error, which is what
// every neighbour test of the key relies on. A negative length reads nothing.
std::u16string safeMid(std::u16string_view text, long start, long length) {
  if (start < 1 || static_cast<unsigned long>(start) > text.size() || length <= 0) return {};
  return std::u16string(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
}

std::vector<std::u16string> toCharArray(std::u16string_view text) {
  std::vector<std::u16string> out;
  out.reserve(text.size());
  for (char16_t c : text) out.emplace_back(1, c);
  return out;
}

namespace {

// The initial letter groups whose first (or, for WH, second) letter is
// silent, and an initial X that sounds as S.
void simplifyStart(Letters& letters) {
  if (letters.size() >= 2) {
    const char16_t first = letters.data()[0];
    const char16_t second = letters.data()[1];
    const std::u16string_view pair(letters.data(), 2);
    if (pair == u"PN" || pair == u"AE" || pair == u"KN" || pair == u"GN" || pair == u"WR") {
      letters.erase(0);
    } else if (first == u'W' && second == u'H') {
      letters.erase(1);
    }
  }
  if (letters.size() >= 1 && letters.data()[0] == u'X') letters.data()[0] = u'S';
}

// One letter in its place: the letter, its neighbours (0 beyond either end)
// and its 1-based position in a word of n letters.
struct Place {
  char16_t c, prev, next, next2;
  long i, n;
};

// The codes one letter adds to the key. `silent` is one mark for the whole
// word: set by G and a final MB, read by B.
void codeLetter(const Place& p, Key& key, bool& silent) {
  const char16_t c = p.c, prev = p.prev, next = p.next, next2 = p.next2;
  const long i = p.i, n = p.n;
  switch (c) {
    case u'B':
      if (i == n && prev == u'M') silent = true;
      if (!silent) key.add(u'B');
      break;
    case u'C':
      if (i > 1 && prev == u'S' && i < n && in(next, kFrontVowels)) {
        // SCE, SCI, SCY: the S already wrote the sound
      } else if (i + 2 <= n && next == u'I' && next2 == u'A') {
        key.add(u'X');
      } else if (i < n && in(next, kFrontVowels)) {
        key.add(u'S');
      } else if (i > 1 && i < n && next == u'H' && prev == u'S') {
        key.add(u'K');
      } else if (i < n && next == u'H') {
        key.add((i == 1 && i + 2 <= n && !in(next2, kVowels)) ? u'K' : u'X');
      } else {
        key.add(u'K');
      }
      break;
    case u'D': key.add((i + 2 <= n && next == u'G' && in(next2, kFrontVowels)) ? u'J' : u'T'); break;
    case u'G':
      silent = i + 2 <= n && next == u'H' && !in(next2, kVowels);
      if (i > 1 && i < n && prev == u'D' && in(next, kFrontVowels)) silent = true;
      if (!silent) key.add((i < n && in(next, kFrontVowels)) ? u'J' : u'K');
      break;
    case u'H':
      if (!(i > 1 && in(prev, kSilencingH)) && i < n && in(next, kVowels)) key.add(u'H');
      break;
    case u'F':
    case u'J':
    case u'L':
    case u'M':
    case u'N':
    case u'R': key.add(c); break;
    case u'K':
      if (!(i > 1 && prev == u'C')) key.add(u'K');
      break;
    case u'P': key.add((i < n && next == u'H') ? u'F' : u'P'); break;
    case u'Q': key.add(u'K'); break;
    case u'S':
      if (i > 1 && i + 2 <= n && next == u'I' && (next2 == u'O' || next2 == u'A')) {
        key.add(u'X');
      } else if (i < n && next == u'H') {
        key.add(u'X');
      } else {
        key.add(u'S');
      }
      break;
    case u'T':
      if (i > 1 && i + 2 <= n && next == u'I' && (next2 == u'O' || next2 == u'A')) {
        key.add(u'X');
      } else if (i < n && next == u'H') {
        key.add(u'0');
      } else if (next == u'C' && next2 == u'H') {
        // TCH: the C writes the sound
      } else {
        key.add(u'T');
      }
      break;
    case u'V': key.add(u'F'); break;
    case u'W':
    case u'Y':
      if (i < n && in(next, kVowels)) key.add(c);
      break;
    case u'X': key.add(u'K', u'S'); break;
    case u'Z': key.add(u'S'); break;
    default:  // vowels after the first position write nothing
      break;
  }
}

}  // namespace

std::u16string key(std::u16string_view word) {
  Letters letters(word);
  simplifyStart(letters);

  const char16_t* w = letters.data();
  const long n = static_cast<long>(letters.size());
  // The letter at 1-based position p, or 0 outside the word (the empty read).
  auto at = [w, n](long p) -> char16_t { return (p >= 1 && p <= n) ? w[p - 1] : char16_t{0}; };

  Key codes;
  bool silent = false;
  for (long i = 1; i <= n && codes.size() < 4; ++i) {
    const Place place{at(i), at(i - 1), at(i + 1), at(i + 2), i, n};
    // A doubled letter codes once, except CC.
    if (i > 1 && place.c == place.prev && place.c != u'C') continue;
    if (i == 1 && in(place.c, kVowels)) {
      codes.add(u'A');
      continue;
    }
    codeLetter(place, codes, silent);
  }
  return codes.result();
}

}  // namespace qm::engine::phonetic
