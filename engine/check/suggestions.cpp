// Suggestions: candidate generation (punctuation split, edits, phonetic
// sound-alikes), the banned-word filter, scoring and the cut.
//
// The order of candidates, the alphabet and every constant below are part of
// the observable behaviour: the order of equal scores is what the exchange
// sort leaves from the alphabetical order, and stored dictionaries were ranked
// with these exact rules.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/check/punctuation.h"
#include "engine/check/ranked_index.h"
#include "engine/check/word_shapes.h"
#include "engine/orthex_checker.h"
#include "engine/phonetic/similarity.h"
#include "engine/store/word_sort.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qm::engine {

namespace {

// Middle positions take the letters (without s), the space and the
// apostrophe; the last position stops before the apostrophe. Capitals are
// never inserted: the edit loops stop before them.
constexpr std::u16string_view kAlphabet = u"abcdefghijklmnopqrtuvwxyz 'ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::size_t kSpaceIndex = kAlphabet.find(u' ');
constexpr std::size_t kApostropheIndex = kAlphabet.find(u'\'');

constexpr std::u16string_view kSplitSet = kSplitPunctuation;

constexpr std::u16string_view kCustomMark = OrthexChecker::kCustomMark;
constexpr std::u16string_view kNoSuggestions = u"_NULL_";
constexpr std::u16string_view kRankedFlat = u"+*";

// Words longer than this get no edit or sound-alike candidates: edits of an
// n-letter word cost about 84 n^2 characters and the score is quadratic, while
// no dictionary word is anywhere near this long. It keeps a hostile token from
// stalling a request. The punctuation split costs one lookup per piece, so a
// long run of words joined by punctuation still gets it.
constexpr std::size_t kMaxSuggestLength = 100;
// A candidate this long lies at least 100 edits from any typo that gets
// suggestions, far past every cut; only a damaged custom list (a file with LF
// line ends is one enormous "word") offers one, through its sound-alike key,
// and scoring it would cost its length times the typo's.
constexpr std::size_t kMaxCandidateLength = 2 * kMaxSuggestLength;

bool isUpperLetter(char16_t c) { return text::toUpper(c) == c && text::toLower(c) != c; }

// A word written with a leading capital and a small second letter: its
// suggestions are capitalised once ranked.
bool capitalisedWord(std::u16string_view word) {
  return word.size() > 2 && isUpperLetter(word[0]) && text::toLower(word[1]) == word[1];
}

std::u16string withoutMark(std::u16string_view s) {
  if (s.find(kCustomMark) == std::u16string_view::npos) return std::u16string(s);
  return text::replaceAll(s, kCustomMark, u"");
}

// A banned word hides neither behind the custom mark ("big cat*CUSTOM") nor
// behind the punctuation a split keeps ("cat, dog").
bool isBannedPiece(std::u16string_view piece, const std::unordered_set<std::u16string>& banned) {
  std::u16string lowered = text::toLower(withoutMark(piece));
  if (banned.contains(lowered)) return true;
  std::u16string_view core = lowered;
  while (!core.empty() && kSplitSet.find(core.front()) != std::u16string_view::npos) core.remove_prefix(1);
  while (!core.empty() && kSplitSet.find(core.back()) != std::u16string_view::npos) core.remove_suffix(1);
  return core.size() != lowered.size() && banned.contains(std::u16string(core));
}

bool holdsBannedWord(std::u16string_view candidate, const std::unordered_set<std::u16string>& banned) {
  if (banned.empty() || candidate.empty()) return false;
  for (const auto& piece : text::split(candidate, u" "))
    if (isBannedPiece(piece, banned)) return true;
  return false;
}

// Edit candidates as views into one buffer, so a lookup pass over them
// allocates nothing per candidate.
class EditList {
 public:
  void add(std::u16string_view a, std::u16string_view b = {}, std::u16string_view c = {},
           std::u16string_view d = {}) {
    const std::size_t start = chars_.size();
    chars_.append(a).append(b).append(c).append(d);
    bounds_.push_back({start, chars_.size() - start});
  }
  std::size_t size() const { return bounds_.size(); }
  std::u16string_view operator[](std::size_t i) const {
    return std::u16string_view(chars_).substr(bounds_[i].first, bounds_[i].second);
  }

 private:
  std::u16string chars_;
  std::vector<std::pair<std::size_t, std::size_t>> bounds_;
};

void generateEdits(std::u16string_view typo, EditList& out) {
  const std::u16string w = text::toLower(typo);
  const std::u16string_view v = w;
  const std::size_t length = v.size();
  std::u16string swapped, extended;
  for (std::size_t i = 0; i < length; ++i) {
    const bool last = i + 1 == length;
    const std::size_t limit = last ? kSpaceIndex : kApostropheIndex;
    out.add(v.substr(0, i), v.substr(i + 1));
    if (!last) {
      swapped = w;
      std::swap(swapped[i], swapped[i + 1]);
      out.add(swapped);
    }
    if (i == 0) continue;
    for (std::size_t k = 0; k <= limit; ++k) {
      const std::u16string_view letter = kAlphabet.substr(k, 1);
      out.add(v.substr(0, i), letter, v.substr(i + 1));
      out.add(v.substr(0, i), letter, v.substr(i));
      if (last) out.add(v, letter);
      if (k != kSpaceIndex) continue;
      // A second space after every non-blank character gives three-word splits.
      extended = last ? std::u16string(v).append(letter)
                      : std::u16string(v.substr(0, i)).append(letter).append(v.substr(i));
      const std::u16string_view x = extended;
      for (std::size_t m = 1; m < x.size(); ++m)
        if (x[m - 1] != u' ') out.add(x.substr(0, m), u" ", x.substr(m));
    }
  }
  out.add(v);
}

// Pass i of the exchange sort: every later score below the one at i is
// swapped in, and the displaced one takes its place. The exchange order fixes
// the order of equal scores (they are never swapped with each other), which a
// library sort would not reproduce.
void exchangePasses(std::vector<double>& scores, std::vector<std::u16string>& target, std::size_t passes) {
  const std::size_t n = std::min(scores.size(), target.size());
  for (std::size_t i = 0; i < passes && i + 1 < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      if (scores[i] > scores[j]) {
        std::swap(scores[i], scores[j]);
        std::swap(target[i], target[j]);
      }
    }
  }
}

bool isAllowedSplitPart(std::u16string_view part) {
  return part.size() > 1 || (part.size() == 1 && std::u16string_view(u"AaI").find(part) != std::u16string_view::npos);
}

// The candidates the dictionary at a selection position holds (-1: none of
// the selection, whose lookups accept only words without a cased letter).
template <typename Candidates>
std::u16string findInDictionary(OrthexChecker& engine, const Candidates& candidates, int position,
                                std::u16string_view dictionaryIdentifier) {
  const bool custom = dictionaryIdentifier.starts_with(u"APP_CUSTOM");
  std::u16string found;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::u16string_view c = candidates[i];
    const auto first = c.find(u' ');
    bool hit;
    // 1-based: first space at 4 or later, last before Len - 2, so the first
    // and last words have at least three characters.
    if (first != std::u16string_view::npos && first + 1 >= 4 && c.rfind(u' ') + 1 < c.size() - 2) {
      hit = true;
      std::size_t start = 0;
      while (hit) {
        const auto end = std::min(c.find(u' ', start), c.size());
        const std::u16string_view part = c.substr(start, end - start);
        // An empty part (two spaces in a row) is not a word: such a candidate
        // would put a double blank into the corrected query.
        hit = isAllowedSplitPart(part) && engine.wordInDictionaryAt(part, true, position);
        if (end == c.size()) break;
        start = end + 1;
      }
    } else {
      hit = engine.wordInDictionaryAt(c, false, position);
    }
    if (!hit) continue;
    found.append(c);
    if (custom) found.append(kCustomMark);
    found.push_back(u'|');
  }
  return found;
}

}  // namespace

std::vector<std::u16string> OrthexChecker::Suggestions(std::u16string_view word) {
  const bool startOfSentence = !word.empty() && isUpperLetter(word.front());
  return ArrSuggest(std::u16string(word), startOfSentence);
}

namespace {

// Keeps the first of equal entries, wherever the others stand.
void keepFirstOfEqual(std::vector<std::u16string>& list) {
  std::unordered_set<std::u16string> seen;
  std::vector<std::u16string> kept;
  kept.reserve(list.size());
  for (auto& entry : list)
    if (seen.insert(entry).second) kept.push_back(std::move(entry));
  list = std::move(kept);
}

}  // namespace

std::vector<std::u16string> OrthexChecker::ArrSuggest(std::u16string typo, bool BinStartOfSentance) {
  // No candidate over kMaxCandidateLength is offered, and a typo that long
  // could have no other: its capitalised form is as long, its split longer.
  if (typo.empty() || typo.size() > kMaxCandidateLength) return {};
  chargeSuggestionWork(typo.size());

  if (BinStartOfSentance) {
    std::u16string capitalised = suggestCapitalised(typo);
    if (!capitalised.empty()) return {std::move(capitalised)};
  }

  std::u16string candidates = punctuationSplit(typo);
  if (candidates == kNoSuggestions) return {};

  if (typo.size() <= kMaxSuggestLength) {
    EditList edits;
    generateEdits(typo, edits);
    for (auto d = arrDictionaryList.rbegin(); d != arrDictionaryList.rend(); ++d) {
      // Copied: a lookup may not change the selection, but the identifier must
      // not dangle if it did.
      const std::u16string identifier = *d;
      // The first position holding the identifier, as a lookup by name finds.
      candidates += findInDictionary(*this, edits, getDictionaryPosition(identifier), identifier);
      candidates += PhoneticSuggest(typo, identifier);
    }
  }

  if (text::trim(candidates).empty()) return {};
  if (candidates.ends_with(u'|')) candidates.pop_back();

  const auto& banned = setUnSafeLoweredUnmarked;
  std::vector<std::u16string> list;
  for (auto& candidate : text::split(candidates, u"|"))
    if (candidate.size() <= kMaxCandidateLength && !holdsBannedWord(candidate, banned))
      list.push_back(std::move(candidate));

  rankSuggestions(list, typo, banned);

  if (capitalisedWord(typo)) {
    for (auto& entry : list)
      if (!entry.empty()) entry = capitaliseFirst(entry);
    // Ranking scores small-letter candidates against the typo with its first
    // letter lowered, which can bring "polo" and "Polo" side by side; once
    // capitalised they are one suggestion.
    keepFirstOfEqual(list);
  }
  return list;
}

void OrthexChecker::chargeSuggestionWork(std::size_t length) {
  const double work = SuggestionWork(length);
  if (SuggestionWorkLimit > 0 && SuggestionWorkSpent + work > SuggestionWorkLimit) {
    raise(112, kComponentSource,
          u"Too much to correct: the misspelt words of this query need more than the suggestion work limit of " +
              text::fromUtf8(std::to_string(static_cast<long long>(SuggestionWorkLimit))) + u" units.");
  }
  SuggestionWorkSpent += work;
}

double OrthexChecker::SuggestionWork(std::size_t length) {
  // Edits of an n-letter word number about 55 n and each is looked up at a
  // cost of about n; the constant stands for the work every word costs
  // whatever its length (sound-alikes, the split, ranking).
  if (length == 0 || length > kMaxSuggestLength) return 0;
  const double n = static_cast<double>(length) + 10;
  return n * n;
}

std::u16string OrthexChecker::suggestCapitalised(std::u16string_view word) {
  if (binSpellCheck(std::u16string(word), false, false, false)) return capitaliseFirst(word);
  return {};
}

std::u16string OrthexChecker::punctuationSplit(std::u16string_view word) {
  std::u16string working(word);
  for (char16_t c : kSplitSet) {
    if (working.find(c) == std::u16string::npos) continue;
    const char16_t from[] = {c, 0};
    const char16_t to[] = {c, u' ', 0};
    working = text::replaceAll(working, from, to);
  }
  const auto pieces = text::split(working, u" ");
  if (pieces.size() < 2) return {};
  for (const auto& piece : pieces)
    if (!binSpellCheck(piece, false, true, false)) return pieces.size() >= 3 ? std::u16string(kNoSuggestions) : u"";
  return working + u'|';
}

std::vector<std::u16string> OrthexChecker::editCandidates(std::u16string_view typo) {
  EditList edits;
  generateEdits(typo, edits);
  std::vector<std::u16string> list;
  list.reserve(edits.size());
  for (std::size_t i = 0; i < edits.size(); ++i) list.emplace_back(edits[i]);
  return list;
}

std::u16string OrthexChecker::dictionaryCandidates(const std::vector<std::u16string>& candidates,
                                                   std::u16string_view dictionaryIdentifier) {
  return findInDictionary(*this, candidates, getDictionaryPosition(dictionaryIdentifier), dictionaryIdentifier);
}

void OrthexChecker::rankSuggestions(std::vector<std::u16string>& list, std::u16string_view typo) {
  rankSuggestions(list, typo, setUnSafeLoweredUnmarked);
}

void OrthexChecker::rankSuggestions(std::vector<std::u16string>& list, std::u16string_view typo,
                                   const std::unordered_set<std::u16string>& banned) {
  if (!banned.empty())
    for (auto& entry : list)
      if (banned.contains(text::toLower(withoutMark(entry)))) entry.clear();

  sortWords(list);
  removeDuplicateWords(list);

  std::vector<std::shared_ptr<const RankedIndex>> ranked;
  for (const auto& d : arrDictionaryList) {
    if (auto index = RankedIndex::forProperty(dictionaryProperty(d, u".RANKED"))) ranked.push_back(std::move(index));
  }

  std::u16string lowerTypo;
  if (capitalisedWord(typo)) {
    lowerTypo = typo;
    lowerTypo[0] = text::toLower(lowerTypo[0]);
  }

  std::vector<double> scores(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::u16string& entry = list[i];
    const bool custom = entry.find(kCustomMark) != std::u16string::npos;
    if (custom) entry = text::replaceAll(entry, kCustomMark, u"");
    // The leading capital of a capitalised typo is no case mistake against a
    // word in small letters (the suggestions are capitalised afterwards):
    // "Recieve" is scored as "recieve" against "receive", and as itself
    // against "Recife".
    const bool smallAgainstCapital = !lowerTypo.empty() && !entry.empty() && text::isLetter(entry[0]) &&
                                     text::toLower(entry[0]) == entry[0];
    // A bare mark (a custom entry without a word) cannot be scored.
    double s = entry.empty() ? 0.0 : similarity::score(entry, smallAgainstCapital ? lowerTypo : typo);
    if (custom) s -= 1;
    if (!ranked.empty()) {
      const std::u16string key = text::trim(text::toUpper(entry));
      for (const auto& index : ranked) {
        const std::size_t p = index->firstPosition(key);
        if (p == 0) continue;
        const auto r = index->text();
        if (r.starts_with(kRankedFlat)) {
          s -= 0.3;
        } else {
          const double share = (static_cast<double>(r.size()) - static_cast<double>(p)) / static_cast<double>(r.size());
          s -= 0.6 * share * share;
        }
      }
    }
    if (entry.size() == 1) entry.clear();
    if (entry.size() == 2) s -= 0.75;
    scores[i] = s;
  }

  // The cut keeps the entries before the first score above the limit, so only
  // that many exchange passes are run: pass i settles position i and later
  // passes never touch it, so those positions come out exactly as after the
  // full sort, at a cost linear in the candidates per kept entry.
  if (list.size() <= 1) return;  // a single candidate is kept whatever its score
  const double limit = static_cast<double>(typo.size()) / 3.05 + 1.2;
  const auto within = static_cast<std::size_t>(
      std::count_if(scores.begin(), scores.end(), [limit](double s) { return !(s > limit); }));
  // With no score above the limit only the best entry is kept.
  const std::size_t kept = within == list.size() ? 1 : within;
  exchangePasses(scores, list, kept);
  list.resize(kept);
}

void OrthexChecker::fnSortDouble(std::vector<double>& aSortby, std::vector<std::u16string>& asortTarget) {
  exchangePasses(aSortby, asortTarget, aSortby.size());
}

}  // namespace qm::engine
