// The cells an engine caches its dictionary buckets in, and the names those
// buckets have in the shared store.
//
// A dictionary's words (and its phonetic entries) are filed in buckets by the
// code page byte of their first character. A cache row has one cell per
// byte and one more: the extra cell is never filled by a build, but a row
// indexed by a code read from damaged data stays inside its bounds.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/variant.h"

namespace qm::engine {

inline constexpr char16_t kGroup[] = u"ORTHEX_Application";
// The source of the engine's errors (platform/error.h).
inline constexpr const auto& kErrorSource = kEngineSource;

// Bucket codes run from 0 to kBucketCodes - 1.
inline constexpr std::size_t kBucketCodes = 256;
inline constexpr std::size_t kBucketRowCells = kBucketCodes + 1;

// The two bucketed sections of a dictionary, as their store names spell them.
inline constexpr std::u16string_view kWordsSection = u".WORDS.";
inline constexpr std::u16string_view kPhoneticSection = u".PHON.";

// One cache cell: a bucket read from the store (null when the store holds no
// array for it) and whether it was read at all.
struct BucketCell {
  bool loaded = false;
  ArrayPtr bucket;
};
using BucketRow = std::array<BucketCell, kBucketRowCells>;

// The bucket of a word: the code page byte of its first character, 0 for "".
int bucketCode(std::u16string_view word);

// The store name of one of a dictionary's properties: "ORTHEX." id suffix
// (".LOADED", ".RANKED", ...). Every property of a dictionary starts with
// dictionaryPropertyStem(id).
std::u16string dictionaryPropertyStem(std::u16string_view id);
std::u16string dictionaryProperty(std::u16string_view id, std::u16string_view suffix);
// The store name of bucket `code` of a section: "ORTHEX." id section code.
std::u16string bucketProperty(std::u16string_view id, std::u16string_view section, long long code);

// The dictionaries an engine selected, in order. A position is an index
// into it; a name is sought once, then the position is passed on.
using Selection = std::vector<std::u16string>;
// The first position holding id, -1 when the selection holds none.
int selectionPosition(const Selection& selection, std::u16string_view id);

struct DictionarySnapshot;  // engine/store/dictionary_snapshot.h

// One engine's bucket cache: for each selection position a row of word
// buckets, a row of phonetic buckets and the snapshot its cells were read
// from. Rows are indexed by selection position and grow with the selection,
// so a custom dictionary appended past the fifteenth position still gets
// cells. Used by one thread at a time, as its engine is.
class BucketCache {
 public:
  explicit BucketCache(const Selection& selection) : selection_(selection) {}

  // The rows of a position; error 9 for a position outside the selection.
  BucketRow& wordRow(int position) { return rowAt(words, position); }
  BucketRow& phoneticRow(int position) { return rowAt(phonetic, position); }

  // Fills a cell with bucket `code` of `section` (kWordsSection or
  // kPhoneticSection) of dictionary `id` at a selection position, on first
  // use; a cell read once stays read, with no array when the dictionary has
  // none. The buckets come from the snapshot taken of that position, so all
  // cells of one position belong to one build. A dictionary that no loader
  // published (buckets saved property by property, as another component
  // sharing the store may do) is read from its bucket properties. Position
  // -1 (a dictionary outside the selection) caches no snapshot.
  void load(BucketCell& cell, int position, std::u16string_view id, std::u16string_view section, int code);

  // The snapshot of dictionary `id` at a selection position: the one taken
  // there, else the one published now, which is then taken, so that every
  // later read of the position (the cells, the best mode's index) comes from
  // it. Null when none was published.
  std::shared_ptr<const DictionarySnapshot> snapshotAt(int position, std::u16string_view id);

  // Forgets the cells of one position (after its dictionary was rebuilt); a
  // position without cells has nothing to forget.
  void forget(int position);
  // Forgets every cell: positions are reused by the next selection, and a
  // cell left behind would serve the buckets of the dictionary that held the
  // position before.
  void clear();

  std::vector<BucketRow> words;
  std::vector<BucketRow> phonetic;
  // The snapshot taken at each position; null until one was published.
  std::vector<std::shared_ptr<const DictionarySnapshot>> snapshots;

 private:
  BucketRow& rowAt(std::vector<BucketRow>& rows, int position);
  const Selection& selection_;
};

}  // namespace qm::engine
