// Writes the language dictionary file that `querymend build` makes, safely.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "component/querymend.h"

namespace qm::cli {

// The file itself is made by qm::buildLanguageDictionary (querymend.h).
using qm::BuiltDictionary;
using qm::buildLanguageDictionary;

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
