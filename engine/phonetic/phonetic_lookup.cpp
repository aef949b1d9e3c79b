// A stored dictionary may be damaged (hand-edited file, foreign builder):
// every reference is checked before it indexes anything, and a bad one is
// error 9, never a wild read.
#include "engine/phonetic/phonetic_lookup.h"

#include <string>

#include "engine/phonetic/phonetic_key.h"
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

void PhoneticLookup::forEachWord(std::u16string_view word, int position, std::u16string_view dictionaryIdentifier,
                                 const std::function<void(std::u16string_view)>& found) {
  const std::u16string key = phonetic::key(word);
  BucketCell& cell = cache_.phoneticRow(position)[static_cast<std::size_t>(bucketCode(key))];
  cache_.load(cell, position, dictionaryIdentifier, kPhoneticSection, bucketCode(key));

  const long r = findEntry(key, cell, dictionaryIdentifier);
  if (!cell.bucket || r < 0 || static_cast<std::size_t>(r) >= cell.bucket->size()) return;

  const std::u16string& entry = (*cell.bucket)[static_cast<std::size_t>(r)].string();
  const std::size_t hash = entry.find(u'#');
  if (hash == std::u16string::npos) damaged(u"a phonetic entry has no '#'.", dictionaryIdentifier);
  // Only the part between the first and a possible second "#" holds references.
  std::u16string_view refs(entry);
  refs = refs.substr(hash + 1);
  refs = refs.substr(0, refs.find(u'#'));

  // A common key holds hundreds of references: they are resolved in place,
  // against one row of the word cache, rather than split into strings first.
  if (refs.empty()) return;
  BucketRow& words = cache_.wordRow(position);
  for (;;) {
    const std::size_t bar = refs.find(u'|');
    const std::u16string* resolved = wordAt(refs.substr(0, bar), words, position, dictionaryIdentifier);
    found(resolved ? std::u16string_view(*resolved) : std::u16string_view());
    if (bar == std::u16string_view::npos) break;
    refs.remove_prefix(bar + 1);
  }
}

std::u16string PhoneticLookup::suggest(std::u16string_view word, std::u16string_view dictionaryIdentifier) {
  std::u16string out;
  forEachWord(word, selectionPosition(selection_, dictionaryIdentifier), dictionaryIdentifier,
              [&out](std::u16string_view found) { out.append(found).push_back(u'|'); });
  return out;
}

long PhoneticLookup::findEntry(std::u16string_view key, BucketCell& bucket, std::u16string_view dictionaryIdentifier) {
  if (!bucket.loaded)
    cache_.load(bucket, selectionPosition(selection_, dictionaryIdentifier), dictionaryIdentifier, kPhoneticSection,
                bucketCode(key));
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

std::u16string PhoneticLookup::resolveRefs(const std::vector<std::u16string>& refs,
                                           std::u16string_view dictionaryIdentifier) {
  std::u16string out;
  if (refs.empty()) return out;
  const int position = selectionPosition(selection_, dictionaryIdentifier);
  BucketRow& words = cache_.wordRow(position);
  for (const std::u16string& ref : refs) {
    if (const std::u16string* resolved = wordAt(ref, words, position, dictionaryIdentifier)) out += *resolved;
    out += u'|';
  }
  return out;
}

std::u16string PhoneticLookup::resolveRef(std::u16string_view ref, std::u16string_view dictionaryIdentifier) {
  const int position = selectionPosition(selection_, dictionaryIdentifier);
  BucketRow& words = cache_.wordRow(position);
  const std::u16string* resolved = wordAt(ref, words, position, dictionaryIdentifier);
  return resolved ? *resolved : std::u16string();
}

const std::u16string* PhoneticLookup::wordAt(std::u16string_view ref, BucketRow& words, int position,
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

  const int code = bucketCode(ref);
  BucketCell& cell = words[static_cast<std::size_t>(code)];
  if (!cell.loaded) cache_.load(cell, position, dictionaryIdentifier, kWordsSection, code);
  if (!cell.bucket) return nullptr;
  if (index >= cell.bucket->size()) damaged(u"a word reference is out of range.", dictionaryIdentifier);
  return &(*cell.bucket)[index].string();
}

}  // namespace qm::engine
