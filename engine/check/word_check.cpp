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

#include "engine/check/word_check.h"

#include "engine/check/bucket_views.h"
#include "engine/check/punctuation.h"
#include "engine/check/word_shapes.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qm::engine {

namespace {

bool isPunctuation(char16_t c) { return kCheckPunctuation.find(c) != std::u16string_view::npos; }

// Typographic quotes and accents used as apostrophes become the plain ones.
void normaliseQuotes(std::u16string& word) {
  for (char16_t& c : word) {
    switch (c) {
      case u'\u2019':
      case u'\u2018':
      case u'`':
      case u'\u00B4': c = u'\''; break;
      case u'\u201C':
      case u'\u201D': c = u'"'; break;
      default: break;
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

// The word in small letters, copied into `scratch` only when lower-casing
// changes it: edit candidates are generated in small letters, and looking up
// the thousands of them a word yields must not allocate once each.
std::u16string_view lowered(std::u16string_view word, std::u16string& scratch) {
  if (std::all_of(word.begin(), word.end(), [](char16_t c) { return text::toLower(c) == c; })) return word;
  scratch = text::toLower(word);
  return scratch;
}

}  // namespace

bool WordCheck::check(std::u16string typo, bool Startofsentance, bool binIgnnoreTrailingPunctation,
                      bool My_ignoreCaseMistakes) {
  normaliseQuotes(typo);

  const std::u16string_view trimmed = trimBlanks(typo);
  if (trimmed.empty()) return true;

  // Banned words come before every rule that accepts, so a banned word in
  // capitals is still rejected.
  if (!banned_.lowered.empty() && banned_.lowered.contains(text::toLower(typo))) return false;

  if (options_.ignoreHTML && shapes::looksLikeHTML(typo)) return true;
  if (trimmed.size() == 1 && isPunctuation(trimmed[0])) return true;
  if (options_.ignoreAllCaps && typo.size() > 1 && typo.find(u'\'') == std::u16string::npos &&
      equalsOwnUpperCase(typo)) {
    return true;
  }

  const bool capitalised = text::toUpper(typo[0]) == typo[0];
  for (const std::u16string& safe : safeWords_) {
    if (My_ignoreCaseMistakes && equalsLowered(safe, typo)) return true;
    if (safe == typo && (capitalised || !Startofsentance)) return true;
  }

  if (upperCaseEquals(typo, u"MAILTO")) return true;
  if (Startofsentance && !My_ignoreCaseMistakes && !capitalised) return false;
  if (options_.ignoreNumeric && shapes::looksNumeric(typo)) return true;
  if (options_.ignoreEmailAddresses && shapes::looksLikeEmail(typo)) return true;
  if (options_.ignoreWebAddresses && shapes::looksLikeWebAddress(typo)) return true;

  // Dictionaries are asked from the last selected to the first. Each one
  // visited strips at most one more punctuation character from each end of
  // the working word, and the following dictionaries see the stripped word.
  std::u16string lowerFirst;
  for (std::size_t i = selection_.size(); i-- > 0;) {
    // The first position holding the identifier, as a lookup by name finds.
    const int dictionary = selectionPosition(selection_, selection_[i]);
    if (inDictionaryAt(typo, My_ignoreCaseMistakes, dictionary)) return true;
    // A capital first letter alone is never a mistake here; only the
    // start-of-sentence rule above cares about the first letter's case.
    if (!My_ignoreCaseMistakes && !typo.empty() && text::toLower(typo[0]) != typo[0]) {
      lowerFirst = typo;
      lowerFirst[0] = text::toLower(typo[0]);
      if (inDictionaryAt(lowerFirst, false, dictionary)) return true;
    }
    if (binIgnnoreTrailingPunctation) {
      if (!typo.empty() && isPunctuation(typo.front())) typo.erase(0, 1);
      if (!typo.empty() && isPunctuation(typo.back())) typo.pop_back();
      if (inDictionaryAt(typo, My_ignoreCaseMistakes, dictionary)) return true;
    }
  }
  return false;
}

bool WordCheck::inDictionaryAt(std::u16string_view word, bool binAnyCase, int position) {
  // A word without a cased letter is accepted before the dictionary is sought,
  // so even an unknown dictionary (position -1) accepts it.
  if (!hasCasedLetter(word)) return true;
  std::u16string scratch;
  if (!binAnyCase) {
    const int code = bucketCode(word);
    if (options_.ignoreCaseMistakes) return bucketHolds(position, code, lowered(word, scratch), true);
    return bucketHolds(position, code, word, false);
  }
  // The word may be filed under its first letter in either case.
  const std::u16string_view lower = lowered(word, scratch);
  const int lowerCode = bucketCode(lower);
  if (bucketHolds(position, lowerCode, lower, true)) return true;
  const char16_t upperFirst = text::toUpper(word[0]);
  const int upperCode = bucketCode(std::u16string_view(&upperFirst, 1));
  return upperCode != lowerCode && bucketHolds(position, upperCode, lower, true);
}

const BucketCell& WordCheck::wordCell(int position, int code) {
  BucketRow& row = cache_.wordRow(position);  // error 9 for a position outside the selection
  if (code < 0 || static_cast<std::size_t>(code) >= row.size()) {
    raise(kSubscriptOutOfRange, u"Bucket code " + text::decimal(code) + u" is outside 0 to 256.");
  }
  BucketCell& cell = row[static_cast<std::size_t>(code)];
  cache_.load(cell, position, selection_[static_cast<std::size_t>(position)], kWordsSection, code);
  return cell;
}

bool WordCheck::bucketHolds(int position, int code, std::u16string_view word, bool lowerCase) {
  const BucketCell& cell = wordCell(position, code);
  if (!cell.bucket) return false;
  const auto slot = static_cast<std::size_t>(position);
  if (views_.size() <= slot) views_.resize(slot + 1);
  ViewCell& views = views_[slot][static_cast<std::size_t>(code)];
  if (views.source != cell.bucket) views = ViewCell{cell.bucket, nullptr, nullptr};
  std::shared_ptr<const SortedWords>& view = lowerCase ? views.lower : views.exact;
  if (!view) view = bucketView(cell.bucket, lowerCase ? ViewCase::Lower : ViewCase::Exact);
  return view->contains(word);
}

}  // namespace qm::engine
