// BestCorrector: the suggestions of the best mode for one engine's selection.
//
// A misspelt word's candidates are the words of the selected dictionaries
// within two edits of it and the words that sound like it (both from each
// dictionary's CandidateIndex), and the ways to cut it into two words. Each
// is ranked by a noisy-channel score: how far the typo is from the word under
// the error model (error_model.h), plus how rare the word is (its place in
// the dictionary's ranked list). A candidate farther from the typo than its
// length allows is not convincing and not offered: a word with no convincing
// candidate is better left as typed than replaced by an unrelated one.
//
// A corrector reads the engine's selection and banned words when it is made;
// make a new one after changing them. It is used by one thread, like its engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/best/error_model.h"
#include "engine/store/dictionary_snapshot.h"
#include "platform/text.h"

namespace qm::best {

class CandidateIndex;

// What a corrector reads of its engine: each selected dictionary, in
// selection order, with the snapshot the engine's check reads of it (so a
// request's candidates and its check see one build), and the lists of banned
// words no candidate may be. The lists are read while the corrector is made.
struct CorrectorInput {
  struct Dictionary {
    std::u16string id;
    engine::SnapshotPtr snapshot;
  };
  std::vector<Dictionary> dictionaries;
  std::vector<const std::vector<std::u16string>*> bannedLists;
};

struct Candidate {
  std::u16string word;     // as stored in the dictionary; two words for a cut
  double cost = 0;         // the error model's cost of the typo given this word
  double score = 0;        // lower is better
  std::uint32_t rank = 0;  // the word's place in its ranked list; 0 for none, or a cut
};

// The weights of the score; the defaults were tuned on the development data
// (tools/quality.cpp --tune). A candidate scores
// costWeight * cost + ln(rank + rankOffset) (+ properNoun for a capitalised
// word offered for a typo in small letters), lower being better, so one unit
// of edit cost is worth a factor of e^costWeight in frequency.
struct RankWeights {
  EditWeights edits;
  double costWeight = 4.6;
  double rankOffset = 56.0;
  double unrankedRank = 102000.0;  // the rank of words the ranked list lacks
  double customRank = 3000.0;      // the rank of words of a dictionary without ranks (a site's own)
  double cut = 1.2;                // the cost of cutting run-together words apart
  double soundAlikeBonus = 0.2;    // less cost for a word that sounds like the typo
  double properNoun = 1.05;
  double maxCostPerLetter = 0.4;  // a convincing candidate costs at most this per letter, and at most 3
  // A typo of three to kShortWord letters may be any one edit from a word of
  // at most shortWordRank: its length allows at least this much for those.
  double shortWordCost = 2.1;
  std::uint32_t shortWordRank = 20000;
  // A candidate more than one edit (substitution, insertion, deletion or
  // swap) from a typo of up to kShortWord letters costs this much more: in a
  // short word a second slip is far less likely than one.
  double shortSecondEdit = 0.5;
  double secondEdit = 0;  // the same for longer typos
  // A typo of shortFormLength letters or more that starts a word at least
  // shortFormExtra letters longer, of at most shortFormRank, is taken for a
  // short form of that word ("config", "repo") and kept as typed, unless a
  // candidate of at most that rank is one slip away and longer, or a doubled
  // letter apart.
  std::size_t shortFormLength = 4;
  std::size_t shortFormExtra = 2;
  std::uint32_t shortFormRank = 20000;
  // A token of a protected shape (of three letters or more) is corrected only
  // when its best candidate is a swap of neighbours or a doubled letter away
  // and scores at most protectedScore (about the 150 most frequent words).
  double protectedScore = 8.0;
};

class BestCorrector {
 public:
  explicit BestCorrector(const CorrectorInput& input, const RankWeights& weights = {});
  ~BestCorrector();

  // The convincing candidates for `word`, best first, at most `max`.
  std::vector<Candidate> candidates(std::u16string_view word, std::size_t max) const;
  // The same as words in the case the word was typed in ("Teh" -> "The",
  // "TEH" -> "THE"); empty when there is none, or when the word holds a
  // character that no dictionary file can hold. A word of a protected shape,
  // and any word when `guarded`, gets suggestions only when a correction is
  // overwhelmingly likely (see protectedScore).
  std::vector<std::u16string> suggest(std::u16string_view word, std::size_t max = kSuggestions,
                                      bool guarded = false) const;

  static constexpr std::size_t kSuggestions = 8;
  static constexpr std::size_t kShortWord = 5;

  // Whether a selected dictionary holds `word` in some case ("asus" for
  // "ASUS", "Paris" for "paris") and no banned word is it.
  bool knownInAnyCase(std::u16string_view word) const;

  // The shapes a visitor types on purpose: a capital after the first letter
  // ("ASUS", "SSD", "iPhone", "eBay", "NVMe"), a digit ("4K", "X5", "1TB"),
  // or a sign other than an apostrophe or a hyphen ("C++", "H&M", "Node.js").
  static bool protectedShape(std::u16string_view word);
  // Per token of a query, whether its suggestions are guarded: a word of a
  // protected shape, or a capitalised word after the query's first word
  // ("Le Creuset", "Arduino Uno"), which names something.
  static std::vector<bool> guardedTokens(const std::vector<std::u16string>& tokens);

  // Per token of a query (as cut by the document), whether it is kept as
  // typed whatever it is: the tokens of an entry of a selected dictionary
  // made of several tokens ("Le Creuset", "WH-1000XM5"), matched as written
  // (any case), and the words of a run joined by "-", "." or "/" that holds
  // a digit ("RTX-4090", "WH-1000XM5"), which is one token for this.
  std::vector<bool> keptTokens(const std::vector<std::u16string>& tokens) const;
  // The longest entry, in tokens, that keptTokens looks for.
  static constexpr std::size_t kMaxPhraseTokens = 9;

  // Whether every character of `word` can be stored in a dictionary file.
  static bool storable(std::u16string_view word);
  // `candidate` in the case `typed` was written in.
  static std::u16string inTypedCase(std::u16string_view candidate, std::u16string_view typed);

 private:
  struct Source {
    std::shared_ptr<const CandidateIndex> index;
  };
  double prior(const CandidateIndex& index, std::uint32_t id) const;
  bool banned(std::u16string_view lowerWord) const;
  // The best-ranked word `lowerWord` names in any dictionary, with its prior.
  bool known(std::u16string_view lowerWord, std::u16string* stored, double* wordPrior) const;

  RankWeights weights_;
  std::vector<Source> sources_;
  std::unordered_set<std::u16string, text::Hash, std::equal_to<>> banned_;  // trimmed, in small letters
};

}  // namespace qm::best
