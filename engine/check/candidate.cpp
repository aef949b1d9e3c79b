/*
 * Converts candidates to and from their marked text, sorts them in the order of that text without
 * building it, and cleans lists by dropping unusable words and duplicates or by splitting
 * candidates that hold bars. Duplicate removal compares each candidate only with its neighbour, so
 * it relies on a list sorted first.
 */
#include "engine/check/candidate.h"

#include <algorithm>

#include "engine/store/word_sort.h"
#include "platform/text.h"

namespace qm::engine {

std::u16string markedText(const Candidate& candidate) {
  std::u16string out = candidate.word;
  if (candidate.custom) out.append(kCustomMark);
  return out;
}

Candidate fromMarkedText(std::u16string_view text) {
  // A text with the mark loses every copy of it: "kiwi*CUSTOM" gives {"kiwi", true}.
  if (text.find(kCustomMark) == std::u16string_view::npos) return {std::u16string(text), false};
  return {text::replaceAll(text, kCustomMark, u""), true};
}

namespace {

// Compares word + mark of each without building either text. A functor, so
// the sort inlines it; most candidates are not custom and compare as words.
struct MarkedLess {
  bool operator()(const Candidate& a, const Candidate& b) const {
    if (!a.custom && !b.custom) return a.word < b.word;
    const std::u16string_view aWord = a.word;
    const std::u16string_view bWord = b.word;
    const std::u16string_view aMark = a.custom ? kCustomMark : std::u16string_view();
    const std::u16string_view bMark = b.custom ? kCustomMark : std::u16string_view();
    const std::size_t aSize = aWord.size() + aMark.size();
    const std::size_t bSize = bWord.size() + bMark.size();
    const auto at = [](std::u16string_view word, std::u16string_view mark, std::size_t i) {
      return i < word.size() ? word[i] : mark[i - word.size()];
    };
    const std::size_t common = std::min(aWord.size(), bWord.size());
    // Within the shorter word's length both marked texts are just the words, so a difference there
    // decides.
    if (const int order = aWord.substr(0, common).compare(bWord.substr(0, common)); order != 0) return order < 0;
    // Past the shorter word one side reads its mark: custom "cat" against plain "cat!" compares
    // '*' with '!', and '!' is lower, so "cat!" comes first.
    for (std::size_t i = common; i < std::min(aSize, bSize); ++i) {
      const char16_t x = at(aWord, aMark, i);
      const char16_t y = at(bWord, bMark, i);
      if (x != y) return x < y;
    }
    // One marked text is a prefix of the other, so the shorter comes first: plain "cat" before
    // custom "cat".
    return aSize < bSize;
  }
};

}  // namespace

void sortCandidates(std::vector<Candidate>& list) { std::sort(list.begin(), list.end(), MarkedLess{}); }

void removeDuplicateCandidates(std::vector<Candidate>& list) {
  // Dictionary words never start or end with a blank, so trimming the word
  // trims the marked text alike.
  std::vector<bool> dropped(list.size(), false);
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::u16string& word = list[i].word;
    if (word.find(u' ') != std::u16string::npos) word = text::trim(word);
    if (unusableWord(word) || holdsRemovalMark(word)) dropped[i] = true;
    // Marking the earlier of two equal neighbours keeps the last of each run; list[i-1] was
    // already trimmed in its own round.
    if (i > 0 && list[i - 1] == list[i]) dropped[i - 1] = true;
  }
  // Flags rather than erasing in the loop keep the indices steady for the neighbour comparison.
  dropFlagged(list, dropped);
}

void splitAtBars(std::vector<Candidate>& list) {
  const auto holdsBar = [](const Candidate& c) { return c.word.find(u'|') != std::u16string::npos; };
  // With no bar anywhere the list is left as it is, without copying it.
  if (std::none_of(list.begin(), list.end(), holdsBar)) return;
  std::vector<Candidate> out;
  out.reserve(list.size());
  for (auto& candidate : list) {
    if (!holdsBar(candidate)) {
      out.push_back(std::move(candidate));
      continue;
    }
    // The mark sits at the end of the marked text, so only the last piece carries it: custom "a|b"
    // gives plain "a" and custom "b".
    for (const auto& piece : text::split(markedText(candidate), u"|")) out.push_back(fromMarkedText(piece));
  }
  list = std::move(out);
}

}  // namespace qm::engine
