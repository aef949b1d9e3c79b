// The word check: whether one word is spelt correctly, by a fixed sequence
// of rules (banned words, HTML, punctuation, capitals, safe words, numbers,
// e-mail and web addresses) and then a lookup in the word bucket of its
// first character, per selected dictionary.
//
// A WordCheck belongs to one engine and reads that engine's selection,
// options, word lists and bucket cache; it owns only the search views of the
// buckets it has searched.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check/banned_words.h"
#include "engine/check/check_options.h"
#include "engine/store/bucket_cache.h"

namespace qm::engine {

class SortedWords;  // engine/check/bucket_views.h

class WordCheck {
 public:
  WordCheck(const Selection& selection, BucketCache& cache, const CheckOptions& options,
            const std::vector<std::u16string>& safeWords, const BannedWordSets& banned)
      : selection_(selection), cache_(cache), options_(options), safeWords_(safeWords), banned_(banned) {}

  // The whole check. At the start of a sentence a word must be capitalised
  // (unless case mistakes are ignored); ignoreTrailingPunctuation lets each
  // dictionary visited strip one more punctuation character off either end.
  bool check(std::u16string word, bool startOfSentence, bool ignoreTrailingPunctuation, bool ignoreCaseMistakes);

  // Whether the dictionary at a selection position holds the word as
  // written (or, with case mistakes ignored, in any case), or (anyCase) the
  // word lower-cased, filed under either case of its first letter. A word
  // without a cased letter is held by every dictionary, even position -1
  // (none of the selection); any other word is error 9 there.
  bool inDictionaryAt(std::u16string_view word, bool anyCase, int position);

 private:
  // The cell of the word cache for a position and bucket code, read on first
  // use; error 9 for a position outside the selection.
  const BucketCell& wordCell(int position, int code);
  // Whether the bucket holds the word as written, or (lowerCase) the
  // lower-cased word in any case.
  bool bucketHolds(int position, int code, std::u16string_view word, bool lowerCase);

  const Selection& selection_;
  BucketCache& cache_;
  const CheckOptions& options_;
  const std::vector<std::u16string>& safeWords_;
  const BannedWordSets& banned_;

  // The search views of the cached buckets, asked of the process-wide views
  // at most once per bucket; `source` tells whether the cell of the word
  // cache still holds the bucket the views were made of.
  struct ViewCell {
    ArrayPtr source;
    std::shared_ptr<const SortedWords> exact;
    std::shared_ptr<const SortedWords> lower;
  };
  std::vector<std::array<ViewCell, kBucketRowCells>> views_;
};

}  // namespace qm::engine
