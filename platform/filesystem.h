// The file system as the dictionary loaders see it. Paths are UTF-16 POSIX
// paths ("/" separator). File names match without regard to case: each call
// tries the exact path first, then resolves each component without regard to
// case (where several entries match, the one whose name sorts first in binary
// order wins). A plain file is a regular file whose name does not begin with ".".
// A path holding U+0000 names nothing (the OS would cut it short and open
// another file); entry names that are not valid UTF-8 cannot be spelt as
// UTF-16 and are neither listed nor matched. Errors carry kComponentSource.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"

namespace qm::fs {

// The path of an existing entry matching `path` without regard to case, or
// `path` unchanged when none matches.
std::u16string resolve(std::u16string_view path);
// Names of the plain files in a folder, in the order the file system lists
// them. Error 76 when the folder is missing, 70 when it cannot be read.
std::vector<std::u16string> listFolder(std::u16string_view folder);
// Any error while asking counts as false.
bool isPlainFile(std::u16string_view path);
// The whole file as bytes, read to its end whatever size it had when opened.
// Error 53 when missing, 70 when unreadable or not a regular file (a folder,
// a FIFO: refused at once, never waited on).
std::string readFile(std::u16string_view path);
// Like readFile, for files that may be replaced or rewritten while a request
// reads them. A regular file over maxBytes is refused before any byte is read
// (error kFileTooLarge). The file is read twice and the passes compared: a
// file whose bytes, size, times or identity change while it is read
// (rewritten in place) is read again, and refused with error kFileChanged
// after three changing reads: a torn copy is never returned. A file
// replaced by a rename while it is read is read whole from the old copy.
std::string readFileWhole(std::u16string_view path, std::uint64_t maxBytes);
// Last-modified time, full resolution. Error 53 when missing.
Date modifiedDate(std::u16string_view path);

// What identifies one version of a file: a rewrite or a replacement changes
// at least one field.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::int64_t ctimeNs = 0;
  std::uint64_t inode = 0;
  std::uint64_t device = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the file at path, nothing when it cannot be asked.
std::optional<FileStamp> stamp(std::u16string_view path);

}  // namespace qm::fs
