#include "cli/dictionary_builder.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "cli/lines.h"
#include "engine/orthex_checker.h"
#include "platform/codepage.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qm::cli {
namespace {

constexpr std::u16string_view kCrLf = u"\r\n";
constexpr std::u16string_view kSectionSeparator = u"\r\n==========================================\r\n";
constexpr std::u16string_view kBucketSeparator = u"+++++++++";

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

BuiltDictionary buildLanguageDictionary(std::string_view wordList,
                                        const std::optional<std::string>& frequencies) {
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
    raise(kInvalidArgument, kCommandSource, u"The word list holds no usable word.");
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

}  // namespace qm::cli
