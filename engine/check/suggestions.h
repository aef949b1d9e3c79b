// Suggestions for one misspelt word: candidate generation (the punctuation
// split, edits found in a dictionary, sound-alike words), the banned-word
// filter, scoring and the cut.
//
// A Suggester belongs to one engine and reads that engine's selection, word
// check, phonetic lookup and banned words; the work budget counts what one
// piece of work (a query) has spent.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check/banned_words.h"
#include "engine/check/candidate.h"
#include "engine/store/bucket_cache.h"

namespace qm::engine {

class WordCheck;
class PhoneticLookup;

// Suggestions for a word of n characters (1 to 100; longer words get none)
// cost work(n) units, charged before the work starts; a word that would take
// the total past the limit raises error 112 instead. A limit of 0 sets no
// bound. The caller resets `spent` when it starts a new piece of work.
struct SuggestionBudget {
  double limit = 0;
  double spent = 0;

  static double work(std::size_t length);
  // Charges the work of one word of `length` characters, or raises 112.
  void charge(std::size_t length);
};

// How a word falls apart at its punctuation (the split keeps the
// punctuation and adds a blank after it).
enum class PunctuationSplit {
  None,     // fewer than two pieces, or two where one is misspelt
  Split,    // every piece is spelt correctly: the split is a candidate
  Refused,  // three or more pieces, one misspelt: the word gets no suggestion
};

class Suggester {
 public:
  Suggester(const Selection& selection, WordCheck& check, PhoneticLookup& phonetic, const BannedWordSets& banned,
            SuggestionBudget& budget)
      : selection_(selection), check_(check), phonetic_(phonetic), banned_(banned), budget_(budget) {}

  // Ranked suggestions for a typo; at the start of a sentence a typo that is
  // only missing its capital gets that alone.
  std::vector<std::u16string> suggest(std::u16string typo, bool startOfSentence);

  // The word capitalised when that is spelt correctly, else "".
  std::u16string capitalised(std::u16string_view word);
  PunctuationSplit splitAtPunctuation(std::u16string_view word, std::u16string& split);

  // Every edit of the typo, in the order that fixes the order of equal scores.
  static std::vector<std::u16string> edits(std::u16string_view typo);
  // The candidates the dictionary `id` at a selection position holds, in the
  // order given (-1: none of the selection, whose lookups accept only words
  // without a cased letter). Custom dictionaries mark theirs custom.
  void findInDictionary(const std::vector<std::u16string>& candidates, int position, std::u16string_view id,
                        std::vector<Candidate>& out);

  // Drops banned candidates, sorts, removes duplicates, scores against the
  // typo and keeps the best (at least one, while any is left).
  void rank(std::vector<Candidate>& list, std::u16string_view typo);

 private:
  const Selection& selection_;
  WordCheck& check_;
  PhoneticLookup& phonetic_;
  const BannedWordSets& banned_;
  SuggestionBudget& budget_;
};

// The exchange sort the ranking orders scores with (equal scores keep their
// order): both lists are reordered alike.
void exchangeSort(std::vector<double>& scores, std::vector<std::u16string>& target);

}  // namespace qm::engine
