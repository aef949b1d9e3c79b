// Makes a language dictionary file (".dic") from a plain word list and,
// optionally, a frequency list.
//
// The words and phonetic sections are exactly what the engine builds for a
// custom word array, so a language file and a custom list of the same words
// are stored alike. The file is Windows-1252 with CR LF line ends and no line
// break at its very end; words the code page cannot hold are left out (and
// counted) rather than stored as "?", which would make them unfindable.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qm::cli {

struct BuiltDictionary {
  std::string bytes;        // the file content, Windows-1252
  std::size_t words = 0;    // words in the words section
  std::size_t skipped = 0;  // non-blank entries left out: not representable in Windows-1252
  std::size_t ranked = 0;   // entries of the ranked section
};

// wordList: UTF-8, LF or CR LF line ends, one raw entry per line.
// frequencies (optional): UTF-8, one word per line, most frequent first;
// anything after the first blank or tab of a line is ignored.
// Raises qm::Error 5 when the list holds no usable word.
BuiltDictionary buildLanguageDictionary(std::string_view wordList, const std::optional<std::string>& frequencies);

// Picks the name of the temporary file for a target file name; called again
// for each name that is taken.
using TemporaryName = std::function<std::string(const std::string& targetName)>;

// Writes `bytes` to `path` so that the path holds either its old content or
// the whole new file, never a mixture and never anything else:
//  - the new content goes to a temporary file created exclusively in the
//    target's folder (a name that exists, a planted symlink included, is never
//    opened but skipped), synced, then renamed over the target, and the folder
//    is synced after the rename;
//  - an existing target that is not a regular file (a device, a FIFO, a
//    symlink, a folder) is refused with error 5 and left alone;
//  - an existing target keeps its permission bits (and, where the caller may
//    set them, its owner); a new file gets 0666 less the umask.
// Failures raise error 70 naming the path; no temporary file is left behind.
// `temporaryName` replaces the random names (hidden: ".NAME.XXXXXX"), for tests.
// Not for threaded callers: a new file's mode reads the umask by setting it.
void writeFileSafely(const std::string& path, std::string_view bytes, const TemporaryName& temporaryName = {});

}  // namespace qm::cli
