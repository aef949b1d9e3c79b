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

#include "engine/check/suggestions.h"

#include "engine/check/punctuation.h"
#include "engine/check/ranked_index.h"
#include "engine/check/word_check.h"
#include "engine/check/word_shapes.h"
#include "engine/phonetic/phonetic_lookup.h"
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

// A banned word does not hide behind the punctuation a split keeps ("cat, dog").
bool isBannedPiece(std::u16string_view piece, const std::unordered_set<std::u16string>& banned) {
  std::u16string lowered = text::toLower(piece);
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
  void add(std::u16string_view a, std::u16string_view b = {}, std::u16string_view c = {}, std::u16string_view d = {}) {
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
      extended =
          last ? std::u16string(v).append(letter) : std::u16string(v.substr(0, i)).append(letter).append(v.substr(i));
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
template <typename T>
void exchangePasses(std::vector<double>& scores, std::vector<T>& target, std::size_t passes) {
  const std::size_t n = std::min(scores.size(), target.size());
  for (std::size_t i = 0; i < passes && i + 1 < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      if (scores[i] > scores[j]) {
        using std::swap;
        swap(scores[i], scores[j]);
        swap(target[i], target[j]);
      }
    }
  }
}

bool isAllowedSplitPart(std::u16string_view part) {
  return part.size() > 1 || (part.size() == 1 && std::u16string_view(u"AaI").find(part) != std::u16string_view::npos);
}

template <typename Words>
void findIn(WordCheck& check, const Words& candidates, int position, std::u16string_view dictionaryIdentifier,
            std::vector<Candidate>& found) {
  const bool custom = dictionaryIdentifier.starts_with(u"APP_CUSTOM");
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
        hit = isAllowedSplitPart(part) && check.inDictionaryAt(part, true, position);
        if (end == c.size()) break;
        start = end + 1;
      }
    } else {
      hit = check.inDictionaryAt(c, false, position);
    }
    if (hit) found.push_back({std::u16string(c), custom});
  }
}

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

std::vector<std::u16string> Suggester::suggest(std::u16string typo, bool BinStartOfSentance) {
  // No candidate over kMaxCandidateLength is offered, and a typo that long
  // could have no other: its capitalised form is as long, its split longer.
  if (typo.empty() || typo.size() > kMaxCandidateLength) return {};
  budget_.charge(typo.size());

  if (BinStartOfSentance) {
    std::u16string upper = capitalised(typo);
    if (!upper.empty()) return {std::move(upper)};
  }

  std::vector<Candidate> candidates;
  std::u16string split;
  switch (splitAtPunctuation(typo, split)) {
    case PunctuationSplit::Refused: return {};
    case PunctuationSplit::Split: candidates.push_back({std::move(split), false}); break;
    case PunctuationSplit::None: break;
  }

  if (typo.size() <= kMaxSuggestLength) {
    EditList edits;
    generateEdits(typo, edits);
    for (auto d = selection_.rbegin(); d != selection_.rend(); ++d) {
      // Copied: a lookup may not change the selection, but the identifier must
      // not dangle if it did.
      const std::u16string identifier = *d;
      // The first position holding the identifier, as a lookup by name finds.
      const int position = selectionPosition(selection_, identifier);
      findIn(check_, edits, position, identifier, candidates);
      phonetic_.forEachWord(typo, position, identifier, [&candidates](std::u16string_view word) {
        candidates.push_back({std::u16string(word), false});
      });
    }
  }

  splitAtBars(candidates);
  std::erase_if(candidates, [this](const Candidate& candidate) {
    return candidate.word.size() > kMaxCandidateLength || holdsBannedWord(candidate.word, banned_.unmarked);
  });
  rank(candidates, typo);

  std::vector<std::u16string> words;
  words.reserve(candidates.size());
  const bool upperTypo = capitalisedWord(typo);
  for (auto& entry : candidates) {
    words.push_back(upperTypo && !entry.word.empty() ? shapes::capitaliseFirst(entry.word) : std::move(entry.word));
  }
  // Equal entries are one suggestion: ranking scores small-letter candidates
  // against the typo with its first letter lowered, which can bring "polo"
  // and "Polo" side by side, equal once capitalised; one-letter candidates
  // all become blank; and a word both a custom list and a language offer
  // stays twice through the ranking.
  keepFirstOfEqual(words);
  return words;
}

void SuggestionBudget::charge(std::size_t length) {
  const double cost = work(length);
  if (limit > 0 && spent + cost > limit) {
    raise(kSuggestionWorkExceeded, kComponentSource,
          u"Too much to correct: the misspelt words of this query need more than the suggestion work limit of " +
              text::fromUtf8(std::to_string(static_cast<long long>(limit))) + u" units.");
  }
  spent += cost;
}

double SuggestionBudget::work(std::size_t length) {
  // Edits of an n-letter word number about 55 n and each is looked up at a
  // cost of about n; the constant stands for the work every word costs
  // whatever its length (sound-alikes, the split, ranking).
  if (length == 0 || length > kMaxSuggestLength) return 0;
  const double n = static_cast<double>(length) + 10;
  return n * n;
}

std::u16string Suggester::capitalised(std::u16string_view word) {
  if (check_.check(std::u16string(word), false, false, false)) return shapes::capitaliseFirst(word);
  return {};
}

PunctuationSplit Suggester::splitAtPunctuation(std::u16string_view word, std::u16string& split) {
  std::u16string working(word);
  for (char16_t c : kSplitSet) {
    if (working.find(c) == std::u16string::npos) continue;
    const char16_t from[] = {c, 0};
    const char16_t to[] = {c, u' ', 0};
    working = text::replaceAll(working, from, to);
  }
  const auto pieces = text::split(working, u" ");
  if (pieces.size() < 2) return PunctuationSplit::None;
  for (const auto& piece : pieces)
    if (!check_.check(piece, false, true, false))
      return pieces.size() >= 3 ? PunctuationSplit::Refused : PunctuationSplit::None;
  split = std::move(working);
  return PunctuationSplit::Split;
}

std::vector<std::u16string> Suggester::edits(std::u16string_view typo) {
  EditList edits;
  generateEdits(typo, edits);
  std::vector<std::u16string> list;
  list.reserve(edits.size());
  for (std::size_t i = 0; i < edits.size(); ++i) list.emplace_back(edits[i]);
  return list;
}

void Suggester::findInDictionary(const std::vector<std::u16string>& candidates, int position, std::u16string_view id,
                                 std::vector<Candidate>& out) {
  findIn(check_, candidates, position, id, out);
}

void Suggester::rank(std::vector<Candidate>& list, std::u16string_view typo) {
  const auto& banned = banned_.unmarked;
  if (!banned.empty())
    for (auto& entry : list)
      if (banned.contains(text::toLower(entry.word))) entry = Candidate{};

  sortCandidates(list);
  removeDuplicateCandidates(list);

  std::vector<std::shared_ptr<const RankedIndex>> ranked;
  for (const auto& d : selection_) {
    if (auto index = RankedIndex::forProperty(dictionaryProperty(d, u".RANKED"))) ranked.push_back(std::move(index));
  }

  std::u16string lowerTypo;
  if (capitalisedWord(typo)) {
    lowerTypo = typo;
    lowerTypo[0] = text::toLower(lowerTypo[0]);
  }

  std::vector<double> scores(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::u16string& entry = list[i].word;
    const bool custom = list[i].custom;
    // The leading capital of a capitalised typo is no case mistake against a
    // word in small letters (the suggestions are capitalised afterwards):
    // "Recieve" is scored as "recieve" against "receive", and as itself
    // against "Recife".
    const bool smallAgainstCapital =
        !lowerTypo.empty() && !entry.empty() && text::isLetter(entry[0]) && text::toLower(entry[0]) == entry[0];
    // A custom candidate without a word cannot be scored.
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
  const auto within =
      static_cast<std::size_t>(std::count_if(scores.begin(), scores.end(), [limit](double s) { return !(s > limit); }));
  // With no score above the limit only the best entry is kept.
  const std::size_t kept = within == list.size() ? 1 : within;
  exchangePasses(scores, list, kept);
  list.resize(kept);
}

void exchangeSort(std::vector<double>& scores, std::vector<std::u16string>& target) {
  exchangePasses(scores, target, scores.size());
}

}  // namespace qm::engine
