/*
 * Builds, from a word list and a ranked text, an index that answers four lookups without scanning:
 * near words through shared deletion hashes, sound-alikes through phonetic key hashes, exact
 * membership, and the best rank among longer words with a given prefix. The constructor stores
 * each kept word twice, once as given and once in small letters, in flat strings cut by offsets_.
 * It then files every deletion form in a directory built by counting. nearWords and contains hash
 * and split hashes exactly as the build did, through hashText, slotOf and checkOf, so changes to
 * one side must be made on both. forVersion shares one built index per published dictionary
 * version through a process-wide registry.
 */
#include "engine/best/candidate_index.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "engine/best/dictionary_source.h"
#include "engine/phonetic/phonetic_key.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace qm::best {

namespace {

// Spreads every input bit across the result, so that slotOf's top bits and checkOf's middle bits
// each depend on all the characters hashed.
std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 31;
  h *= 0x7fb5d329728ea185ull;
  h ^= h >> 27;
  h *= 0x81dadef4bc2dd44dull;
  h ^= h >> 33;
  return h;
}

// Seeds the hash with the length, then folds in each 16-bit character by xor and multiply.
std::uint64_t hashText(const char16_t* s, std::size_t n) {
  std::uint64_t h = 1469598103934665603ull ^ n;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ s[i]) * 1099511628211ull;
  return mix(h);
}

// The hashes of `word` with up to `deletes` letters removed, each form once.
void deletionHashes(std::u16string_view word, int deletes, std::vector<std::uint64_t>& out) {
  out.clear();
  const std::size_t n = word.size();
  char16_t buffer[CandidateIndex::kMaxTwoDeletes + 64];
  // The buffer holds 88 units, so a word this long or longer gets no form at all; a 5000-letter
  // typo therefore finds nothing.
  if (n >= sizeof buffer / sizeof buffer[0]) return;
  // The form with nothing removed comes first, and contains looks up exactly this hash.
  out.push_back(hashText(word.data(), n));
  if (deletes >= 1) {
    for (std::size_t i = 0; i < n; ++i) {
      // Removing either letter of a double gives the same form.
      if (i > 0 && word[i] == word[i - 1]) continue;
      std::size_t k = 0;
      for (std::size_t p = 0; p < n; ++p)
        if (p != i) buffer[k++] = word[p];
      out.push_back(hashText(buffer, k));
    }
  }
  // For a word of n letters this adds n(n-1)/2 forms, 276 at the limit of 24 letters, which is why
  // longer words stop at one deletion.
  if (deletes >= 2 && n <= CandidateIndex::kMaxTwoDeletes) {
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        std::size_t k = 0;
        for (std::size_t p = 0; p < n; ++p)
          if (p != i && p != j) buffer[k++] = word[p];
        out.push_back(hashText(buffer, k));
      }
    }
  }
  // Two-letter removals repeat forms, for instance when removing pairs of equal letters, so
  // sorting and dropping duplicates keeps a word from being filed twice under one hash.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Needs a letter before the apostrophe, so a bare "'s" is kept.
bool isPossessive(std::u16string_view w) { return w.size() > 2 && w.substr(w.size() - 2) == u"'s"; }

}  // namespace

std::uint32_t CandidateIndex::checkOf(std::uint64_t hash) const {
  // An entry is 32 bits, with idBits_ for the word number and the rest for check bits taken from
  // bit 8 of the hash upward; with 75,000 words idBits_ is 17, leaving 15 check bits.
  const int checkBits = 32 - idBits_;
  if (checkBits <= 0) return 0;
  return static_cast<std::uint32_t>((hash >> 8) & ((1ull << checkBits) - 1));
}

CandidateIndex::CandidateIndex(const std::vector<std::u16string>& words, std::u16string_view rankedText) {
  // Ranks: the first place of each word in the ranked text.
  std::unordered_map<std::u16string_view, std::uint32_t> ranks;
  {
    std::uint32_t next = 1;
    std::size_t start = 0;
    while (start < rankedText.size()) {
      // Text after the last "$" is not a token and is dropped.
      std::size_t end = rankedText.find(u'$', start);
      if (end == std::u16string_view::npos) break;
      std::u16string_view token = rankedText.substr(start, end - start);
      while (!token.empty() && (token.front() == u'\r' || token.front() == u'\n')) token.remove_prefix(1);
      // emplace keeps the first rank of a word that appears more than once.
      if (!token.empty()) ranks.emplace(token, next++);
      start = end + 1;
    }
    hasRanks_ = !ranks.empty();
  }

  // Possessives would double the index for words that queries rarely need.
  offsets_.push_back(0);
  for (const auto& w : words) {
    if (w.empty() || w.size() > 64 || isPossessive(w)) continue;
    // offsets_ holds one more value than the word count, so this caps the index at 2^24 words.
    if (offsets_.size() > (1u << 24)) break;  // word numbers must leave room for check bits
    chars_ += w;
    lowerChars_ += text::toLower(w);
    offsets_.push_back(static_cast<std::uint32_t>(chars_.size()));
    // The ranked text is upper case, so the stored word is upper-cased to match: "Paris" takes the
    // rank of PARIS.
    auto found = ranks.find(text::toUpper(w));
    rank_.push_back(found == ranks.end() ? 0 : found->second);
  }
  const std::uint32_t count = size();
  // The bit width of count covers every number from 0 to count-1; for example, 5 words give 3
  // bits.
  idBits_ = std::max(1, static_cast<int>(std::bit_width(count)));

  // Two passes over the deletion forms (count, then fill) keep the peak
  // memory of the build near the size of the index itself.
  std::vector<std::uint64_t> forms;
  std::size_t total = 0;
  for (std::uint32_t id = 0; id < count; ++id) {
    deletionHashes(lower(id), 2, forms);
    total += forms.size();
  }
  // Aims at about three forms per slot: 2.9 million forms give bit_width(966,666) = 20, so 2^20
  // slots. The clamp keeps the count between 1024 and 2^28 slots.
  dirBits_ = std::clamp(static_cast<int>(std::bit_width(total / 3)), 10, 28);
  // Counts go one slot to the right, so after the running sum directory_[s] is where slot s begins
  // and directory_[s+1] is where it ends; the last value equals total.
  directory_.assign((std::size_t{1} << dirBits_) + 1, 0);
  for (std::uint32_t id = 0; id < count; ++id) {
    deletionHashes(lower(id), 2, forms);
    for (auto h : forms) ++directory_[slotOf(h) + 1];
  }
  for (std::size_t s = 1; s < directory_.size(); ++s) directory_[s] += directory_[s - 1];
  entries_.assign(total, 0);
  // fill holds each slot's next free entry. This pass must yield the same forms, in the same
  // slots, as the counting pass, or entries would spill into the next slot.
  std::vector<std::uint32_t> fill(directory_.begin(), directory_.end() - 1);
  for (std::uint32_t id = 0; id < count; ++id) {
    deletionHashes(lower(id), 2, forms);
    for (auto h : forms) entries_[fill[slotOf(h)]++] = (checkOf(h) << idBits_) | id;
  }

  phonetic_.reserve(count);
  for (std::uint32_t id = 0; id < count; ++id) {
    const std::u16string key = engine::phonetic::key(word(id));
    if (key.empty()) continue;
    // The high half is the key hash and the low half is the word number, so sorting groups the
    // words of one key together and soundAlikes finds them with one binary search.
    phonetic_.push_back((hashText(key.data(), key.size()) & 0xFFFFFFFF00000000ull) | id);
  }
  std::sort(phonetic_.begin(), phonetic_.end());

  sorted_.resize(count);
  for (std::uint32_t id = 0; id < count; ++id) sorted_[id] = id;
  // Sorting by small letters puts all words that start with a given prefix in one run for
  // bestRankedExtension.
  std::sort(sorted_.begin(), sorted_.end(), [this](std::uint32_t a, std::uint32_t b) { return lower(a) < lower(b); });
}

std::u16string_view CandidateIndex::word(std::uint32_t id) const {
  return std::u16string_view(chars_).substr(offsets_[id], offsets_[id + 1] - offsets_[id]);
}

std::u16string_view CandidateIndex::lower(std::uint32_t id) const {
  return std::u16string_view(lowerChars_).substr(offsets_[id], offsets_[id + 1] - offsets_[id]);
}

void CandidateIndex::nearWords(std::u16string_view lowerTypo, int typoDeletes, std::vector<std::uint32_t>& out) const {
  if (entries_.empty() || lowerTypo.empty()) return;
  // The index is shared and const, so each thread reuses its own buffer instead of allocating on
  // every call.
  thread_local std::vector<std::uint64_t> forms;
  deletionHashes(lowerTypo, typoDeletes, forms);
  const std::uint32_t idMask = (std::uint32_t{1} << idBits_) - 1;
  for (auto h : forms) {
    const std::uint32_t slot = slotOf(h);
    const std::uint32_t check = checkOf(h);
    for (std::uint32_t e = directory_[slot]; e < directory_[slot + 1]; ++e) {
      // Equal check bits do not prove a shared form, so a collision can add a word that the typo
      // does not reach.
      if ((entries_[e] >> idBits_) == check) out.push_back(entries_[e] & idMask);
    }
  }
}

void CandidateIndex::soundAlikes(std::u16string_view key, std::vector<std::uint32_t>& out) const {
  if (key.empty()) return;
  const std::uint64_t h = hashText(key.data(), key.size()) & 0xFFFFFFFF00000000ull;
  // h has a zero low half, which is the smallest value of its key's run, so lower_bound lands on
  // the run's first word.
  for (auto it = std::lower_bound(phonetic_.begin(), phonetic_.end(), h);
       it != phonetic_.end() && (*it & 0xFFFFFFFF00000000ull) == h; ++it) {
    out.push_back(static_cast<std::uint32_t>(*it & 0xFFFFFFFFu));
  }
}

bool CandidateIndex::contains(std::u16string_view lowerWord, std::uint32_t* id) const {
  if (entries_.empty() || lowerWord.empty()) return false;
  // Other words' deletion forms can share this hash, so the text comparison below decides whether
  // a word matches.
  const std::uint64_t h = hashText(lowerWord.data(), lowerWord.size());
  const std::uint32_t slot = slotOf(h);
  const std::uint32_t check = checkOf(h);
  const std::uint32_t idMask = (std::uint32_t{1} << idBits_) - 1;
  bool found = false;
  for (std::uint32_t e = directory_[slot]; e < directory_[slot + 1]; ++e) {
    if ((entries_[e] >> idBits_) != check) continue;
    const std::uint32_t w = entries_[e] & idMask;
    if (lower(w) != lowerWord) continue;
    // Of several spellings in small letters ("Polish", "polish") the more frequent wins.
    if (!found || (rank_[w] != 0 && (rank(*id) == 0 || rank_[w] < rank(*id)))) {
      if (id) *id = w;
      found = true;
      if (!id) return true;
    }
  }
  return found;
}

std::uint32_t CandidateIndex::bestRankedExtension(std::u16string_view lowerPrefix, std::size_t extra) const {
  auto it = std::lower_bound(sorted_.begin(), sorted_.end(), lowerPrefix,
                             [this](std::uint32_t id, std::u16string_view p) { return lower(id) < p; });
  std::uint32_t best = 0;
  for (std::size_t seen = 0; it != sorted_.end() && seen < kMaxExtensions; ++it, ++seen) {
    const std::u16string_view w = lower(*it);
    // Words with the prefix form one contiguous run, so the first word without it ends the scan.
    if (!w.starts_with(lowerPrefix)) break;
    // extra counts letters beyond the prefix: with "ther" and 2, "there" (5 letters) is skipped
    // and "thermos" counts.
    if (w.size() < lowerPrefix.size() + extra || rank_[*it] == 0) continue;
    if (best == 0 || rank_[*it] < best) best = rank_[*it];
  }
  return best;
}

std::size_t CandidateIndex::memoryBytes() const {
  // Counts capacity rather than size, since capacity is what the vectors hold; the uint32 vectors
  // take 4 bytes per element and phonetic_ takes 8.
  return (chars_.capacity() + lowerChars_.capacity()) * sizeof(char16_t) +
         (offsets_.capacity() + rank_.capacity() + directory_.capacity() + entries_.capacity() + sorted_.capacity()) *
             4 +
         phonetic_.capacity() * 8;
}

std::shared_ptr<const CandidateIndex> CandidateIndex::forDictionary(std::u16string_view dictionaryIdentifier) {
  return forVersion(dictionaryIdentifier, currentVersion(dictionaryIdentifier));
}

std::shared_ptr<const CandidateIndex> CandidateIndex::forVersion(std::u16string_view dictionaryIdentifier,
                                                                 DictionaryVersion version) {
  // A missing snapshot, or one that holds no word, gives null instead of an empty index.
  if (version.empty()) return nullptr;

  struct Entry {
    DictionaryVersion version;
    std::shared_ptr<const CandidateIndex> index;
  };
  struct IndexesTag {};
  auto& registry = Registry<Entry>::processWide<IndexesTag>();
  // An entry serves only the exact version asked for, compared by its two pointers.
  const auto built = [&](const Entry& entry) { return entry.version == version; };
  if (auto entry = registry.find(dictionaryIdentifier); entry && built(*entry)) return entry->index;
  if (!(version == currentVersion(dictionaryIdentifier))) {
    // Replaced since the request took it: indexed for this request alone,
    // leaving the shared entry to the version the next requests take.
    return std::make_shared<const CandidateIndex>(versionWords(version), versionRankedText(version));
  }
  // An index takes tens of megabytes: the old version's goes before the new
  // one is built, and a request that needs one being built waits for it.
  const auto entry = registry.getOrBuild(
      dictionaryIdentifier, built,
      [&] {
        auto index = std::make_shared<const CandidateIndex>(versionWords(version), versionRankedText(version));
        // The entry holds the version, keeping its snapshot and ranked value alive, so a later
        // version cannot reuse their addresses and be mistaken for this one.
        return std::make_shared<const Entry>(Entry{version, std::move(index)});
      },
      true);
  return entry->index;
}

}  // namespace qm::best
