// The command's --json-input reader on arbitrary standard input: lines are
// cut without loss, each is decoded to a string or refused with error 13, and
// a decoded string survives being written as JSON and read again.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/input_lines.h"
#include "fuzz/fuzz_support.h"
#include "platform/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qm;
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Small, so that the fuzzer reaches the too-long path; the command keeps 512 KiB.
  const std::size_t keep = 64;
  std::stringbuf in(input, std::ios::in);
  std::string line;
  bool tooLong = false;
  std::size_t lines = 0;
  while (cli::readInputLine(in, keep, line, tooLong)) {
    if (++lines > size + 1) fuzz::invariantBroken("more lines than bytes");
    if (line.size() > keep + 1) fuzz::invariantBroken("line kept past its cap");
    if (line.find('\n') != std::string::npos) fuzz::invariantBroken("line holds a line break");
    if (tooLong) continue;
    try {
      const std::string decoded = cli::decodeJsonLine(line);
      if (cli::decodeJsonLine(nlohmann::json(decoded).dump()) != decoded)
        fuzz::invariantBroken("decoded string does not survive a round trip");
    } catch (const Error& e) {
      if (e.number() != kTypeMismatch) fuzz::invariantBroken("a refused line is not error 13");
    }
  }
  return 0;
}
