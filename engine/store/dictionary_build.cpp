// Dictionary files and index building: turning a word list into a dictionary
// text, cutting a dictionary text into store buckets, and the file helpers the
// loaders share.
//
// Building touches no shared state; only StoreDictionaryIndex writes to the
// store, one bucket property at a time.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/orthex_checker.h"
#include "engine/store/dictionary_errors.h"
#include "engine/store/dictionary_snapshot.h"
#include "engine/store/word_sort.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/text.h"
#include "platform/word_list_text.h"

namespace qm::engine {
namespace {

constexpr std::u16string_view kCrLf = format::kLineEnd;
constexpr std::u16string_view kBucketSplit = format::kBucketSplit;
constexpr std::size_t kReadBlock = 64000;

// The phonetic key only ever holds four codes, but computing it walks the
// whole word; a single "word" can be a 10 MB line of a file with LF line ends.
// Beyond this length the key is taken from the word's beginning: no query word
// is that long, so no sound-alike lookup is lost.
constexpr std::size_t kMaxKeyedLength = 256;

// Calls f(piece) for every piece of s between occurrences of sep, as a
// scripting host splits (the empty text has no pieces), stopping after limit
// pieces.
template <class F>
void forEachPiece(std::u16string_view s, std::u16string_view sep, std::size_t limit, F&& f) {
  if (s.empty()) return;
  std::size_t start = 0;
  for (std::size_t count = 0; count < limit; ++count) {
    const auto at = s.find(sep, start);
    if (at == std::u16string_view::npos) {
      f(s.substr(start));
      return;
    }
    f(s.substr(start, at - start));
    start = at + sep.size();
  }
}

std::size_t lineLimit(double intMaxSize) {
  if (!(intMaxSize > 0)) return std::numeric_limits<std::size_t>::max();
  const double whole = std::trunc(intMaxSize);
  if (whole >= 1e15) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(whole) + 1;
}

// Adds the words of one entry of the raw list. Every "|" is taken out first
// (the PHON section uses it between references), before cleaning, so that an
// entry such as "|pip" is filed, sorted and de-duplicated as the word it
// becomes. A CRLF inside an entry (an array element holding lines, or one that
// taking out "|" closed up, as in "a\r|\nb") would split the word when the
// text is stored and shift every later position of its bucket, so such an
// entry is read as the lines it holds, as if it came from a file.
void addEntry(std::u16string_view raw, std::vector<std::u16string>& words) {
  std::u16string stripped;
  if (raw.find(u'|') != std::u16string_view::npos) {
    stripped.reserve(raw.size());
    for (char16_t c : raw)
      if (c != u'|') stripped.push_back(c);
    raw = stripped;
  }
  if (raw.find(kCrLf) == std::u16string_view::npos) {
    words.push_back(text::trim(raw));
    return;
  }
  forEachPiece(raw, kCrLf, std::numeric_limits<std::size_t>::max(),
               [&](std::u16string_view line) { words.push_back(text::trim(line)); });
}

// Text of one element of a caller's word array. Empty and Null are holes that
// count as blank lines; a nested array is a type mismatch.
std::u16string elementText(const Variant& element) {
  if (element.isEmpty() || element.isNull()) return {};
  return element.toText();
}

void appendJoined(std::u16string& out, const std::vector<std::u16string>& words, std::size_t first, std::size_t last) {
  for (std::size_t i = first; i < last; ++i) {
    if (i > first) out += kCrLf;
    out += words[i];
  }
}

// Groups a sorted list by bucket code, keeping the sorted order inside each
// group. The bucket code does not follow binary order for every character
// (a character outside the code page files under "?"), so this is a stable
// partition rather than a cut wherever the code changes: two runs with one
// code would otherwise become two chunks and the later would replace the
// earlier in the store.
struct Grouped {
  std::vector<std::u16string> items;                  // grouped, ascending code
  std::array<std::size_t, kBucketCodes + 1> start{};  // group n is [start[n], start[n+1])
};

Grouped groupByBucket(std::vector<std::u16string>&& sorted) {
  Grouped g;
  std::vector<unsigned char> codes(sorted.size());
  std::array<std::size_t, kBucketCodes> counts{};
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    codes[i] = static_cast<unsigned char>(bucketCode(sorted[i]));
    ++counts[codes[i]];
  }
  for (std::size_t n = 0; n < kBucketCodes; ++n) g.start[n + 1] = g.start[n] + counts[n];
  g.items.resize(sorted.size());
  auto next = g.start;
  for (std::size_t i = 0; i < sorted.size(); ++i) g.items[next[codes[i]]++] = std::move(sorted[i]);
  return g;
}

void appendSection(std::u16string& out, const Grouped& g) {
  bool firstBucket = true;
  for (std::size_t n = 0; n < kBucketCodes; ++n) {
    if (g.start[n] == g.start[n + 1]) continue;
    if (!firstBucket) out += OrthexChecker::kBucketSeparator;
    firstBucket = false;
    appendJoined(out, g.items, g.start[n], g.start[n + 1]);
  }
}

std::size_t textSize(const std::vector<std::u16string>& items) {
  std::size_t size = 0;
  for (const auto& s : items) size += s.size() + OrthexChecker::kBucketSeparator.size();
  return size;
}

}  // namespace

// ResolveDictionaryPath reads "//" in a path as the start of an absolute name
// given after the folder, so a folder holding "//" itself ("/srv//dicts/")
// would send every file to the wrong place. Runs of "/" mean one "/" to the
// file system, so the folder keeps one of each.
void OrthexChecker::DictionaryPath(const Variant& value) {
  strDictionaryPath = value.toText();
  const auto doubled = [](char16_t a, char16_t b) { return a == u'/' && b == u'/'; };
  strDictionaryPath.erase(std::unique(strDictionaryPath.begin(), strDictionaryPath.end(), doubled),
                          strDictionaryPath.end());
}

Variant OrthexChecker::Build_dictionary(const Variant& fileIn, double intMaxSize, bool binDirectInputofArray) {
  const std::size_t limit = lineLimit(intMaxSize);
  std::vector<std::u16string> words;

  if (binDirectInputofArray) {
    const Array& input = fileIn.array();
    const std::size_t n = std::min(input.size(), limit);
    words.reserve(n);
    for (std::size_t i = 0; i < n; ++i) addEntry(elementText(input[i]), words);
  } else {
    const std::u16string path = ResolveDictionaryPath(strDictionaryPath + fileIn.toText());
    if (!FileExists(path)) raiseCustomDictionaryMissing(path);
    // A custom list may be saved with LF line ends or in UTF-8; read as one
    // line, such a file would lose every word it holds.
    const std::u16string text = wordlist::decodeFileText(fs::readFileWhole(path, intMaxFileBytes));
    forEachPiece(text, kCrLf, limit, [&](std::u16string_view line) { addEntry(line, words); });
  }

  std::erase_if(words, [](const std::u16string& w) { return unusableWord(w); });
  sortWords(words);
  removeDuplicateWords(words);
  if (words.empty()) return {};

  Grouped wordBuckets = groupByBucket(std::move(words));

  PhoneticMap phonetic;
  phonetic.reserve(wordBuckets.items.size());
  std::u16string ref;
  for (std::size_t n = 0; n < kBucketCodes; ++n) {
    const std::u16string bucketChar(1, codepage::toUnicode(static_cast<unsigned char>(n)));
    for (std::size_t i = wordBuckets.start[n]; i < wordBuckets.start[n + 1]; ++i) {
      const std::u16string_view word = wordBuckets.items[i];
      ref = bucketChar;
      ref += text::decimal(static_cast<long long>(i - wordBuckets.start[n]));
      AddPhoneticReference(phonetic::key(word.substr(0, kMaxKeyedLength)), ref, phonetic);
    }
  }

  std::vector<std::u16string> entries;
  entries.reserve(phonetic.size());
  for (auto& [key, entry] : phonetic) entries.push_back(std::move(entry));
  phonetic.clear();
  sortWords(entries);
  const Grouped phonBuckets = groupByBucket(std::move(entries));

  std::u16string out;
  out.reserve(textSize(wordBuckets.items) + kSectionSeparator.size() + textSize(phonBuckets.items));
  appendSection(out, wordBuckets);
  out += kSectionSeparator;
  appendSection(out, phonBuckets);
  return Variant(std::move(out));
}

void OrthexChecker::AddPhoneticReference(std::u16string_view key, std::u16string_view ref, PhoneticMap& map) {
  auto [it, inserted] = map.try_emplace(std::u16string(key));
  std::u16string& entry = it->second;
  if (inserted) {
    entry.reserve(key.size() + 1 + ref.size());
    entry += key;
    entry += u'#';
  } else {
    entry += u'|';
  }
  entry += ref;
}

namespace {

using SectionBuckets = std::array<Variant, kBucketCodes>;

// The 256 buckets of one section: an array per bucket code that has words,
// "" for the others.
SectionBuckets makeBuckets(std::u16string_view section) {
  SectionBuckets buckets;
  buckets.fill(Variant(u""));
  forEachPiece(section, kBucketSplit, std::numeric_limits<std::size_t>::max(), [&](std::u16string_view chunk) {
    if (chunk.starts_with(kCrLf)) chunk.remove_prefix(kCrLf.size());
    // A chunk without words (a damaged file's doubled separator) leaves its
    // bucket as it is rather than storing an empty array over it.
    if (chunk.empty()) return;
    Array bucket;
    bucket.reserve(static_cast<std::size_t>(std::count(chunk.begin(), chunk.end(), u'\n')) + 1);
    forEachPiece(chunk, kCrLf, std::numeric_limits<std::size_t>::max(),
                 [&](std::u16string_view word) { bucket.emplace_back(word); });
    // A later chunk with the same first code replaces an earlier one.
    buckets[static_cast<std::size_t>(bucketCode(chunk))] = Variant(std::make_shared<const Array>(std::move(bucket)));
  });
  return buckets;
}

// Each of the 256 properties is written once, with its new bucket or "" (so
// no bucket of an earlier build survives). The values are the arrays the
// snapshot holds, shared, not copied.
void writeBuckets(const SectionBuckets& buckets, std::u16string_view key) {
  // `key` is the identifier and the section already joined.
  for (std::size_t n = 0; n < kBucketCodes; ++n)
    OrthexChecker::SharedProperySave(kGroup, bucketProperty(key, u"", static_cast<long long>(n)), buckets[n]);
}

void fillSnapshot(std::array<ArrayPtr, kBucketCodes>& into, const SectionBuckets& buckets) {
  for (std::size_t n = 0; n < buckets.size(); ++n)
    if (buckets[n].isArray()) into[n] = buckets[n].arrayPtr();
}

}  // namespace

void OrthexChecker::StoreDictionaryIndex(std::u16string_view section, std::u16string_view key) {
  // Every bucket is made first and each property is then written once, so a
  // reader of the properties sees, for each bucket, the old or the new value,
  // never an emptied one in between. Lookups read whole snapshots instead
  // (StoreDictionary); this writes the properties alone.
  writeBuckets(makeBuckets(section), key);
}

void OrthexChecker::StoreDictionary(std::u16string_view id, std::u16string_view wordsSection,
                                    std::u16string_view phoneticSection) {
  const SectionBuckets words = makeBuckets(wordsSection);
  const SectionBuckets phonetic = makeBuckets(phoneticSection);
  auto snapshot = std::make_shared<DictionarySnapshot>();
  fillSnapshot(snapshot->words, words);
  fillSnapshot(snapshot->phonetic, phonetic);
  // Published before the properties are written: an engine that reads a
  // property of this build then finds this snapshot (or a later one) and
  // uses it, so property-read and snapshot-read buckets never mix builds.
  publishSnapshot(id, std::move(snapshot));
  writeBuckets(words, std::u16string(id).append(kWordsSection));
  writeBuckets(phonetic, std::u16string(id).append(kPhoneticSection));
}

std::u16string OrthexChecker::ReadTextFile(std::u16string_view path, std::uint64_t maxBytes) {
  const std::string bytes = fs::readFileWhole(path, maxBytes);
  const std::string_view all = bytes;
  std::u16string out;
  out.reserve(all.size());
  for (std::size_t at = 0; at < all.size(); at += kReadBlock) out += codepage::decode(all.substr(at, kReadBlock));
  return out;
}

std::u16string OrthexChecker::ResolveDictionaryPath(std::u16string_view path) {
  // A caller may give an absolute path where a name relative to the folder is
  // expected; the folder prefix then sits in front of it. A Windows drive path
  // shows as a second ":\"; a POSIX one as "//" right after the folder's "/".
  std::u16string_view result = path;
  const auto firstDrive = result.find(u":\\");
  const auto lastDrive = result.rfind(u":\\");
  if (firstDrive != lastDrive) result = result.substr(lastDrive - 1);
  const auto doubleSlash = result.rfind(u"//");
  if (doubleSlash != std::u16string_view::npos) result = result.substr(doubleSlash + 1);
  return std::u16string(result);
}

bool OrthexChecker::FileExists(std::u16string_view path) {
  try {
    return fs::isPlainFile(path);
  } catch (...) {
    return false;
  }
}

Date OrthexChecker::GetFileModifiedDate(std::u16string_view path) { return fs::modifiedDate(path); }

}  // namespace qm::engine
