// Line handling shared by the command's input readers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::cli {

// The lines of a text: each line runs up to LF, without the LF and without
// one CR just before it. A text ending in LF has no empty line after it.
std::vector<std::string_view> splitLines(std::string_view text);

// Removes a leading UTF-8 byte order mark, which editors on some systems
// write and which would otherwise become part of the first entry.
std::string_view stripByteOrderMark(std::string_view text);

}  // namespace qm::cli
