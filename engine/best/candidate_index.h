// CandidateIndex: the words of one dictionary arranged so that the best mode
// finds every word within two edits of a typo, and every word that sounds
// like it, without scanning the dictionary.
//
// Edits are found by symmetric deletion: each word is filed under every form
// it takes with up to two letters removed, and a typo looks up its own forms
// with up to two letters removed; a word and a typo within two edits
// (substitutions, insertions, deletions, swaps) always share such a form.
// The index keeps no form as text: a form is a 64-bit hash; its top bits pick
// a slot of a directory, and the slot's entries each hold a word number and
// further bits of the hash, so an entry is 4 bytes. A rare hash collision
// only adds a candidate, which the error model then weighs like any other.
// Sound-alike words are filed under a hash of their phonetic key.
//
// Memory for the bundled English dictionary (about 75,000 words once
// possessives are left out, 2.9 million forms): about 20 MB. An index is
// immutable once built and safe to share between threads; forDictionary
// builds one per stored dictionary version, once per process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/best/dictionary_source.h"

namespace qm::best {

class CandidateIndex {
 public:
  // `words` as stored (any order, any case); `rankedText` lists frequent
  // words in upper case, each followed by "$", most frequent first.
  CandidateIndex(const std::vector<std::u16string>& words, std::u16string_view rankedText);

  std::uint32_t size() const { return static_cast<std::uint32_t>(rank_.size()); }
  std::u16string_view word(std::uint32_t id) const;
  std::u16string_view lower(std::uint32_t id) const;
  // 1 for the most frequent word, 0 for a word the ranked text lacks.
  std::uint32_t rank(std::uint32_t id) const { return rank_[id]; }
  bool hasRanks() const { return hasRanks_; }

  // Appends the numbers of the words that share a form with `lowerTypo`
  // (the typo in small letters) when up to `typoDeletes` letters are removed
  // from it; words repeat when they share several forms.
  void nearWords(std::u16string_view lowerTypo, int typoDeletes, std::vector<std::uint32_t>& out) const;
  // Appends the numbers of the words whose phonetic key is `key`.
  void soundAlikes(std::u16string_view key, std::vector<std::uint32_t>& out) const;
  // Whether some word is `lowerWord` in small letters; its number in *id.
  bool contains(std::u16string_view lowerWord, std::uint32_t* id = nullptr) const;

  // The best rank (1 the most frequent) of a ranked word that starts with
  // `lowerPrefix` and is at least `extra` letters longer; 0 when there is
  // none. Looks at no more than kMaxExtensions such words, in their order
  // in small letters.
  std::uint32_t bestRankedExtension(std::u16string_view lowerPrefix, std::size_t extra) const;
  static constexpr std::size_t kMaxExtensions = 512;

  std::size_t memoryBytes() const;

  // The index of the dictionary stored under `dictionaryIdentifier`, built on
  // first use and shared; rebuilt when a new snapshot of the dictionary (or
  // a new ranked list) is published. Null when its snapshot holds no word.
  static std::shared_ptr<const CandidateIndex> forDictionary(std::u16string_view dictionaryIdentifier);
  // The index of one version of it, as a request took it. The version last
  // published is built once and shared; an older one (a request that took
  // its snapshot just before a rebuild) gets an index of its own, so that
  // its candidates come from the words its check reads.
  static std::shared_ptr<const CandidateIndex> forVersion(std::u16string_view dictionaryIdentifier,
                                                          DictionaryVersion version);

  // The longest word filed with its two-letter deletions; longer words are
  // filed with one-letter deletions only, longer typos look up no more.
  static constexpr std::size_t kMaxTwoDeletes = 24;

 private:
  std::uint32_t slotOf(std::uint64_t hash) const { return static_cast<std::uint32_t>(hash >> (64 - dirBits_)); }
  std::uint32_t checkOf(std::uint64_t hash) const;

  std::u16string chars_;
  std::u16string lowerChars_;
  std::vector<std::uint32_t> offsets_;
  std::vector<std::uint32_t> rank_;
  bool hasRanks_ = false;
  int dirBits_ = 10;
  int idBits_ = 1;
  std::vector<std::uint32_t> directory_;  // slot -> first entry; one extra at the end
  std::vector<std::uint32_t> entries_;    // check bits above the word number
  std::vector<std::uint64_t> phonetic_;   // key hash (high half) and word number, sorted
  std::vector<std::uint32_t> sorted_;     // word numbers in the order of their small letters
};

}  // namespace qm::best
