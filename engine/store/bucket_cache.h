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
#include <string>
#include <string_view>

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

}  // namespace qm::engine
