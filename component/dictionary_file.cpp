// The language dictionary file of a word list (buildLanguageDictionary).
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "component/querymend.h"
#include "engine/orthex_checker.h"
#include "engine/store/dictionary_format.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qm {
namespace {

constexpr std::u16string_view kCrLf = engine::format::kLineEnd;
constexpr std::u16string_view kSectionSeparator = engine::format::kSectionSeparator;
constexpr std::u16string_view kBucketSeparator = engine::format::kBucketLine;

// The lines of a text: each line runs up to LF, without the LF and without
// one CR just before it. A text ending in LF has no empty line after it.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A leading UTF-8 byte order mark, which editors on some systems write,
// would otherwise become part of the first entry.
std::string_view stripByteOrderMark(std::string_view text) {
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
  return text;
}

bool representable(std::u16string_view word) {
  return std::all_of(word.begin(), word.end(), [](char16_t c) { return codepage::representable(c); });
}

// The words of a words section: its lines, less the bucket separators (which
// no word can equal: "+" sorts before "A", so cleaning drops such entries).
std::unordered_set<std::u16string> wordsOfSection(std::u16string_view section) {
  std::unordered_set<std::u16string> words;
  for (auto& line : text::split(section, kCrLf)) {
    if (line != kBucketSeparator) words.insert(std::move(line));
  }
  return words;
}

}  // namespace

BuiltDictionary buildLanguageDictionary(std::string_view wordList, const std::optional<std::string>& frequencies) {
  BuiltDictionary result;

  std::vector<std::u16string> entries;
  for (const auto line : splitLines(stripByteOrderMark(wordList))) {
    auto entry = text::fromUtf8(line);
    if (representable(entry)) {
      entries.push_back(std::move(entry));
    } else if (!text::trim(entry).empty()) {
      ++result.skipped;
    }
  }

  // No line cap (0): the cap the loaders put on a site's list would silently
  // cut a large language list short.
  engine::OrthexChecker checker;
  const Variant built = checker.Build_dictionary(Variant::fromStrings(std::move(entries)), 0, true);
  if (!built.isString() || built.string().empty()) {
    raise(kInvalidArgument, kComponentSource, u"The word list holds no usable word.");
  }
  std::u16string dictionary = built.string();

  const auto separatorAt = dictionary.find(kSectionSeparator);
  const auto words = wordsOfSection(std::u16string_view(dictionary).substr(0, separatorAt));
  result.words = words.size();

  if (frequencies) {
    std::vector<std::u16string> ranked;
    std::unordered_set<std::u16string> seen;
    for (const auto line : splitLines(stripByteOrderMark(*frequencies))) {
      const auto word = text::fromUtf8(line.substr(0, line.find_first_of(" \t")));
      if (word.empty() || !words.contains(word) || !seen.insert(word).second) continue;
      ranked.push_back(text::toUpper(word) + u"$");
    }
    result.ranked = ranked.size();
    dictionary += kSectionSeparator;
    dictionary += text::join(ranked, kCrLf);
  }

  result.bytes = codepage::encode(dictionary);
  return result;
}

}  // namespace qm
