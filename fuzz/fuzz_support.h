// Helpers shared by the fuzzing harnesses: reading structured values out of
// the fuzzer's bytes, and the folders the harnesses load dictionaries from.
//
// A harness is one LLVMFuzzerTestOneInput. Built with -fsanitize=fuzzer it is
// a libFuzzer target (tools/fuzz.sh); built with replay_main.cpp it replays
// the files of its seed and regression folders under ctest.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace qm::fuzz {

// Hands out the input's bytes front to back; past the end every read gives
// zero or empty, so a short input is still a whole case.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }
  std::uint16_t twoBytes() { return static_cast<std::uint16_t>(byte() << 8 | byte()); }
  // Up to `most` bytes, the count taken from the next byte.
  std::string_view text(std::size_t most) {
    const std::size_t n = std::min<std::size_t>({byte(), most, rest_.size()});
    const std::string_view t = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return t;
  }
  std::string_view remaining() {
    const std::string_view t = rest_;
    rest_ = {};
    return t;
  }
  bool empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// The repository's bundled dictionaries.
inline std::string bundledDictionaries() { return QM_SOURCE_DIR "Dictionaries/"; }

// A fresh folder for this process, removed at exit.
std::string scratchFolder();

// Reports a broken invariant the way a sanitizer reports a fault: the input
// becomes a finding.
[[noreturn]] inline void invariantBroken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace qm::fuzz
