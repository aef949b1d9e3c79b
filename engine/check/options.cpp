// The engine's word lists: the always-accepted SafeWords and the banned
// UnSafeWords (read from a file in the dictionary folder, merged with arrays).
// The Boolean options are inline in the header.
#include <string>
#include <vector>

#include "engine/orthex_checker.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/text.h"
#include "platform/word_list_text.h"

namespace qm::engine {

namespace {

// The separator an array is joined with before it is merged with the file's
// words. An element holding this text is split at it, as the merge always did.
constexpr std::u16string_view kMergeSeparator = u"||%^%$drpv05l||";

// The elements of a word array as text. No setter raises: an element that has
// no text (Null, a nested array) can never equal a word, so it is left out.
std::vector<std::u16string> elementsAsText(const Variant& array) {
  std::vector<std::u16string> words;
  words.reserve(array.array().size());
  for (const Variant& element : array.array()) {
    if (element.isNull() || element.isArray()) continue;
    words.push_back(element.isString() ? element.string() : element.toText());
  }
  return words;
}

std::u16string joinedOrEmpty(const std::vector<std::u16string>& words) {
  std::u16string joined = text::join(words, kMergeSeparator);
  // Two empty entries join to exactly the separator: that list is empty too.
  if (text::trim(joined) == kMergeSeparator) joined.clear();
  return joined;
}

// Words of a banned-words file: one a line or several a line separated by
// blanks. Two passes of collapsing blank lines, so a run of more than four
// line breaks, or one at the end of the file, leaves an empty entry (which
// never matches a real word).
std::vector<std::u16string> bannedWordsOfText(std::u16string_view fileText) {
  std::u16string words = text::replaceAll(fileText, u" ", u"\r\n");
  words = text::replaceAll(words, u"\r\n\r\n", u"\r\n");
  words = text::replaceAll(words, u"\r\n\r\n", u"\r\n");
  return text::split(words, u"\r\n");
}

}  // namespace

void OrthexChecker::SafeWords(const Variant& inputx) {
  if (!inputx.isArray()) return;
  arrSafeWords = elementsAsText(inputx);
}

void OrthexChecker::UnSafeWords(const Variant& inputx) {
  if (inputx.isArray()) {
    if (inputx.array().empty()) {
      banWords(arrFileUnSafeWords);
      return;
    }
    std::u16string merged = joinedOrEmpty(arrFileUnSafeWords);
    const std::u16string given = joinedOrEmpty(elementsAsText(inputx));
    if (!merged.empty() && !given.empty()) merged += kMergeSeparator;
    merged += given;
    banWords(text::split(merged, kMergeSeparator));
    return;
  }

  // A file name. Null names no file; a missing file leaves both lists as
  // they are. A file that exists but cannot be read raises the platform's
  // error, so banned words are never dropped silently; so does an entry that
  // is there but is no regular file (a folder, a FIFO), which the read
  // refuses at once.
  if (inputx.isNull()) return;
  const std::u16string name = inputx.toText();
  // An empty name would be the folder itself: it names no file.
  if (name.empty()) return;
  const std::u16string path = ResolveDictionaryPath(strDictionaryPath + name);
  if (!FileExists(path)) {
    try {
      ReadTextFile(path);
    } catch (const Error& e) {
      if (e.number() == kFileNotFound) return;
      throw;
    }
    return;  // a hidden file: not a plain file, as before
  }
  // Read like a custom word list: LF line ends and UTF-8 as well.
  std::vector<std::u16string> words =
      bannedWordsOfText(wordlist::decodeFileText(fs::readFileWhole(path, intMaxFileBytes)));
  banWords(words);
  arrFileUnSafeWords = std::move(words);
}

void OrthexChecker::banWords(std::vector<std::u16string> words) {
  arrUnSafeWords = std::move(words);
  bannedSets_.remember(arrUnSafeWords);
}

}  // namespace qm::engine
