// The single-word check: a fixed sequence of rules, then a lookup of the word
// in the word bucket of its first character, per selected dictionary.
//
// The check runs for every token of every query, so it allocates nothing on
// its common path: rules compare and scan characters in place, the regular
// expressions run only after a character scan has shown that they can match,
// and a bucket is read from the store once per engine and then searched by
// halving.
#include <algorithm>
#include <string>

#include "engine/check/bucket_views.h"
#include "engine/orthex_checker.h"
#include "platform/error.h"
#include "platform/regex.h"
#include "platform/text.h"

namespace qm::engine {

namespace {

// Single characters that are accepted on their own and stripped from the ends
// of a word before its last lookups. The last two are the characters of the
// code page's bytes 157 and 141.
constexpr std::u16string_view kPunctuation =
    u"!\"'(),-.:;=?\u00BF[]{}~\u201A\u201E\u2026\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u00A1\u00BA"
    u"\u009D\u008D";

bool isPunctuation(char16_t c) { return kPunctuation.find(c) != std::u16string_view::npos; }

// Typographic quotes and accents used as apostrophes become the plain ones.
void normaliseQuotes(std::u16string& word) {
  for (char16_t& c : word) {
    switch (c) {
      case u'\u2019':
      case u'\u2018':
      case u'`':
      case u'\u00B4':
        c = u'\'';
        break;
      case u'\u201C':
      case u'\u201D':
        c = u'"';
        break;
      default:
        break;
    }
  }
}

std::u16string_view trimBlanks(std::u16string_view word) {
  const auto first = word.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  return word.substr(first, word.find_last_not_of(u' ') - first + 1);
}

// Equal after lower-casing both (simple case mapping keeps lengths).
bool equalsLowered(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && text::toLower(a[i]) != text::toLower(b[i])) return false;
  }
  return true;
}

bool equalsOwnUpperCase(std::u16string_view word) {
  return std::all_of(word.begin(), word.end(), [](char16_t c) { return text::toUpper(c) == c; });
}

bool upperCaseEquals(std::u16string_view word, std::u16string_view upper) {
  if (word.size() != upper.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (text::toUpper(word[i]) != upper[i]) return false;
  }
  return true;
}

// Its lower- and upper-case forms differ.
bool hasCasedLetter(std::u16string_view word) { return std::any_of(word.begin(), word.end(), text::isLetter); }

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The word in small letters, copied into `scratch` only when lower-casing
// changes it: edit candidates are generated in small letters, and looking up
// the thousands of them a word yields must not allocate once each.
std::u16string_view lowered(std::u16string_view word, std::u16string& scratch) {
  if (std::all_of(word.begin(), word.end(), [](char16_t c) { return text::toLower(c) == c; })) return word;
  scratch = text::toLower(word);
  return scratch;
}

}  // namespace

bool OrthexChecker::SpellCheck(std::u16string_view word) {
  return binSpellCheck(std::u16string(word), false, true, binIgnoreCaseMistakes);
}

bool OrthexChecker::binSpellCheck(std::u16string typo, bool Startofsentance, bool binIgnnoreTrailingPunctation,
                                  bool My_ignoreCaseMistakes) {
  normaliseQuotes(typo);

  const std::u16string_view trimmed = trimBlanks(typo);
  if (trimmed.empty()) return true;

  // Banned words come before every rule that accepts, so a banned word in
  // capitals is still rejected.
  if (!setUnSafeLowered.empty() && setUnSafeLowered.contains(text::toLower(typo))) return false;

  if (binIgnoreHTML && looksLikeHTML(typo)) return true;
  if (trimmed.size() == 1 && isPunctuation(trimmed[0])) return true;
  if (binIgnoreAllCaps && typo.size() > 1 && typo.find(u'\'') == std::u16string::npos && equalsOwnUpperCase(typo)) {
    return true;
  }

  const bool capitalised = text::toUpper(typo[0]) == typo[0];
  for (const std::u16string& safe : arrSafeWords) {
    if (My_ignoreCaseMistakes && equalsLowered(safe, typo)) return true;
    if (safe == typo && (capitalised || !Startofsentance)) return true;
  }

  if (upperCaseEquals(typo, u"MAILTO")) return true;
  if (Startofsentance && !My_ignoreCaseMistakes && !capitalised) return false;
  if (binIgnoreNumeric && looksNumeric(typo)) return true;
  if (binIgnoreEmailAddresses && looksLikeEmail(typo)) return true;
  if (binIgnoreWebAddresses && looksLikeWebAddress(typo)) return true;

  // Dictionaries are asked from the last selected to the first. Each one
  // visited strips at most one more punctuation character from each end of
  // the working word, and the following dictionaries see the stripped word.
  std::u16string lowerFirst;
  for (std::size_t i = arrDictionaryList.size(); i-- > 0;) {
    // The first position holding the identifier, as wordInDictionary would find.
    const int dictionary = getDictionaryPosition(arrDictionaryList[i]);
    if (wordInDictionaryAt(typo, My_ignoreCaseMistakes, dictionary)) return true;
    // A capital first letter alone is never a mistake here; only the
    // start-of-sentence rule above cares about the first letter's case.
    if (!My_ignoreCaseMistakes && !typo.empty() && text::toLower(typo[0]) != typo[0]) {
      lowerFirst = typo;
      lowerFirst[0] = text::toLower(typo[0]);
      if (wordInDictionaryAt(lowerFirst, false, dictionary)) return true;
    }
    if (binIgnnoreTrailingPunctation) {
      if (!typo.empty() && isPunctuation(typo.front())) typo.erase(0, 1);
      if (!typo.empty() && isPunctuation(typo.back())) typo.pop_back();
      if (wordInDictionaryAt(typo, My_ignoreCaseMistakes, dictionary)) return true;
    }
  }
  return false;
}

bool OrthexChecker::wordInDictionary(std::u16string_view word, bool binAnyCase,
                                     std::u16string_view dictionaryIdentifier) {
  return binAnyCase ? wordInDictionaryAnyCase(word, dictionaryIdentifier)
                    : wordInDictionaryExact(word, dictionaryIdentifier);
}

bool OrthexChecker::wordInDictionaryExact(std::u16string_view word, std::u16string_view dictionaryIdentifier) {
  return wordInDictionaryAt(word, false, getDictionaryPosition(dictionaryIdentifier));
}

bool OrthexChecker::wordInDictionaryAnyCase(std::u16string_view word, std::u16string_view dictionaryIdentifier) {
  return wordInDictionaryAt(word, true, getDictionaryPosition(dictionaryIdentifier));
}

bool OrthexChecker::wordInDictionaryAt(std::u16string_view word, bool binAnyCase, int position) {
  // A word without a cased letter is accepted before the dictionary is sought,
  // so even an unknown dictionary (position -1) accepts it.
  if (!hasCasedLetter(word)) return true;
  std::u16string scratch;
  if (!binAnyCase) {
    const int code = FirstLetterCode(word);
    if (binIgnoreCaseMistakes) return bucketHolds(position, code, lowered(word, scratch), true);
    return bucketHolds(position, code, word, false);
  }
  // The word may be filed under its first letter in either case.
  const std::u16string_view lower = lowered(word, scratch);
  const int lowerCode = FirstLetterCode(lower);
  if (bucketHolds(position, lowerCode, lower, true)) return true;
  const char16_t upperFirst = text::toUpper(word[0]);
  const int upperCode = FirstLetterCode(std::u16string_view(&upperFirst, 1));
  return upperCode != lowerCode && bucketHolds(position, upperCode, lower, true);
}

const BucketCell& OrthexChecker::wordCell(int position, int code) {
  BucketRow& row = wordRow(position);  // error 9 for a position outside the selection
  if (code < 0 || static_cast<std::size_t>(code) >= row.size()) {
    raise(kSubscriptOutOfRange, u"Bucket code " + text::decimal(code) + u" is outside 0 to 256.");
  }
  BucketCell& cell = row[static_cast<std::size_t>(code)];
  loadBucket(cell, position, arrDictionaryList[static_cast<std::size_t>(position)], u".WORDS.", code);
  return cell;
}

bool OrthexChecker::bucketHolds(int position, int code, std::u16string_view word, bool lowerCase) {
  const BucketCell& cell = wordCell(position, code);
  if (!cell.bucket) return false;
  const auto slot = static_cast<std::size_t>(position);
  if (arrWordViewCache.size() <= slot) arrWordViewCache.resize(slot + 1);
  WordViewCell& views = arrWordViewCache[slot][static_cast<std::size_t>(code)];
  if (views.source != cell.bucket) views = WordViewCell{cell.bucket, nullptr, nullptr};
  std::shared_ptr<const SortedWords>& view = lowerCase ? views.lower : views.exact;
  if (!view) view = bucketView(cell.bucket, lowerCase ? ViewCase::Lower : ViewCase::Exact);
  return view->contains(word);
}

bool OrthexChecker::looksNumeric(std::u16string_view word) {
  // The pattern "[0-9£$%]" as a scan: one character class, matched anywhere.
  return std::any_of(word.begin(), word.end(), [](char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'\u00A3' || c == u'$' || c == u'%';
  });
}

bool OrthexChecker::looksLikeHTML(std::u16string_view word) {
  // The pattern needs a "<" and a ">" at least two places after it.
  const auto open = word.find(u'<');
  if (open == std::u16string_view::npos) return false;
  const auto close = word.rfind(u'>');
  if (close == std::u16string_view::npos || close < open + 2) return false;
  static const Regex pattern(u"<(.|\\n)+?>");
  return pattern.test(word);
}

bool OrthexChecker::looksLikeEmail(std::u16string_view word) {
  // The pattern is anchored and begins and ends with an ASCII letter.
  if (word.size() < 8 || !isAsciiLetter(word.front()) || !isAsciiLetter(word.back()) ||
      word.find(u'@') == std::u16string_view::npos) {
    return false;
  }
  static const Regex pattern(
      u"^[a-zA-Z][\\w\\.-]*[a-zA-Z0-9]@[a-zA-Z0-9][\\w\\.-]*[a-zA-Z0-9]\\.[a-zA-Z][a-zA-Z\\.]*[a-zA-Z]$");
  return pattern.test(word);
}

bool OrthexChecker::looksLikeWebAddress(std::u16string_view word) {
  const auto dot = word.find(u'.');
  if (dot == std::u16string_view::npos) return false;
  if (word.find(u'.', dot + 1) != std::u16string_view::npos) return true;
  const std::u16string_view domain = word.substr(dot + 1);
  if (domain == u"com" || domain == u"net" || domain == u"org" || domain == u"fr" || domain == u"de") return true;
  return text::contains(word, u"://") || text::contains(word, u"www.") || text::contains(word, u"WWW.");
}

std::u16string OrthexChecker::capitaliseFirst(std::u16string_view word) {
  std::u16string result(word);
  if (!result.empty()) result[0] = text::toUpper(result[0]);
  return result;
}

}  // namespace qm::engine
