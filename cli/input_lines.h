// The command's standard-input reader: one line at a time, with a cap on what
// a line may hold, and the decoding of a --json-input line.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>

namespace qm::cli {

// Reads one line (up to LF, without it and one CR before it). A line longer
// than `keep` bytes is read to its end but only its first keep + 1 bytes are
// kept and `tooLong` is set, so input without line breaks cannot exhaust
// memory. False at the end of input.
bool readInputLine(std::streambuf& in, std::size_t keep, std::string& line, bool& tooLong);

// A line of --json-input is a JSON string; invalid UTF-8 in it decodes as
// U+FFFD like everywhere else instead of making the line unreadable. Anything
// else raises error 13.
std::string decodeJsonLine(std::string_view line);

}  // namespace qm::cli
