// Phonetic lookup: from a misspelt word to the dictionary words filed under
// its key (or under the next greater key of the same bucket).
//
// Buckets come into this engine's caches at most once per cell, all cells of
// one dictionary from the one snapshot the engine took of it (loadBucket), so
// an entry's references always index the words of its own build. A stored dictionary may be damaged (hand-edited file,
// foreign builder): every reference is checked before it indexes anything,
// and a bad one is error 9, never a wild read.

#include <string>

#include "engine/orthex_checker.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qm::engine {

namespace {

[[noreturn]] void damaged(std::u16string_view what, std::u16string_view dictionaryIdentifier) {
  std::u16string description = u"Dictionary '";
  description.append(dictionaryIdentifier).append(u"' is damaged: ").append(what);
  raise(kSubscriptOutOfRange, kErrorSource, std::move(description));
}

}  // namespace

std::u16string OrthexChecker::PhoneticSuggest(std::u16string_view word, std::u16string_view dictionaryIdentifier) {
  const std::u16string key = PhoneticKey(word);
  const int position = getDictionaryPosition(dictionaryIdentifier);
  BucketCell& cell = phoneticRow(position)[static_cast<std::size_t>(FirstLetterCode(key))];

  const long r = findPhoneticEntry(key, cell, dictionaryIdentifier);
  if (!cell.bucket || r < 0 || static_cast<std::size_t>(r) >= cell.bucket->size()) return {};

  const std::u16string& entry = (*cell.bucket)[static_cast<std::size_t>(r)].string();
  const std::size_t hash = entry.find(u'#');
  if (hash == std::u16string::npos) damaged(u"a phonetic entry has no '#'.", dictionaryIdentifier);
  // Only the part between the first and a possible second "#" holds references.
  std::u16string_view refs(entry);
  refs = refs.substr(hash + 1);
  refs = refs.substr(0, refs.find(u'#'));

  // A common key holds hundreds of references: they are resolved in place,
  // against one row of the word cache, rather than split into strings first.
  std::u16string out;
  if (refs.empty()) return out;
  BucketRow& words = wordRow(position);
  for (;;) {
    const std::size_t bar = refs.find(u'|');
    if (const std::u16string* resolved = wordAt(refs.substr(0, bar), words, dictionaryIdentifier)) out += *resolved;
    out += u'|';
    if (bar == std::u16string_view::npos) break;
    refs.remove_prefix(bar + 1);
  }
  return out;
}

long OrthexChecker::findPhoneticEntry(std::u16string_view key, BucketCell& bucket,
                                      std::u16string_view dictionaryIdentifier) {
  if (!bucket.loaded)
    loadBucket(bucket, getDictionaryPosition(dictionaryIdentifier), dictionaryIdentifier, u".PHON.", FirstLetterCode(key));
  if (!bucket.bucket) return -2;
  if (key.empty()) return -1;

  // The insertion point of the key: entries carry "#" after their key, so no
  // entry equals a bare key and the search ends at the first entry above it.
  const Array& entries = *bucket.bucket;
  long low = 0;
  long high = static_cast<long>(entries.size()) - 1;
  while (low <= high) {
    const long mid = low + (high - low) / 2;
    const std::u16string& entry = entries[static_cast<std::size_t>(mid)].string();
    const int order = std::u16string_view(entry).compare(key);
    if (order == 0) return mid;
    if (order < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

std::u16string OrthexChecker::resolveWordRefs(const std::vector<std::u16string>& refs,
                                              std::u16string_view dictionaryIdentifier) {
  std::u16string out;
  if (refs.empty()) return out;
  BucketRow& words = wordRow(getDictionaryPosition(dictionaryIdentifier));
  for (const std::u16string& ref : refs) {
    if (const std::u16string* resolved = wordAt(ref, words, dictionaryIdentifier)) out += *resolved;
    out += u'|';
  }
  return out;
}

std::u16string OrthexChecker::resolveWordRef(std::u16string_view ref, std::u16string_view dictionaryIdentifier) {
  BucketRow& words = wordRow(getDictionaryPosition(dictionaryIdentifier));
  const std::u16string* resolved = wordAt(ref, words, dictionaryIdentifier);
  return resolved ? *resolved : std::u16string();
}

const std::u16string* OrthexChecker::wordAt(std::u16string_view ref, BucketRow& words,
                                            std::u16string_view dictionaryIdentifier) {
  // A reference is one bucket character followed by a decimal index.
  if (ref.size() < 2) damaged(u"an empty word reference.", dictionaryIdentifier);
  std::size_t index = 0;
  for (char16_t c : ref.substr(1)) {
    if (c < u'0' || c > u'9') damaged(u"a word reference is not a number.", dictionaryIdentifier);
    // Past this bound no bucket can hold the index; stop before it overflows.
    if (index > 100'000'000) damaged(u"a word reference is out of range.", dictionaryIdentifier);
    index = index * 10 + static_cast<std::size_t>(c - u'0');
  }

  const int code = FirstLetterCode(ref);
  BucketCell& cell = words[static_cast<std::size_t>(code)];
  if (!cell.loaded) loadBucket(cell, getDictionaryPosition(dictionaryIdentifier), dictionaryIdentifier, u".WORDS.", code);
  if (!cell.bucket) return nullptr;
  if (index >= cell.bucket->size()) damaged(u"a word reference is out of range.", dictionaryIdentifier);
  return &(*cell.bucket)[index].string();
}

}  // namespace qm::engine
