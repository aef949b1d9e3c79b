/*
 * Makes one temporary folder per process on its first call, and deletes it with everything in it
 * when statics are destroyed at exit.
 */
#include "fuzz/fuzz_support.h"

#include <stdlib.h>

#include <filesystem>

namespace qm::fuzz {

namespace {

struct Scratch {
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "querymend_fuzz_XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern becomes the real path.
    if (mkdtemp(pattern.data()) == nullptr) invariantBroken("cannot make a scratch folder");
    path = pattern + "/";
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

}  // namespace

std::string scratchFolder() {
  static const Scratch scratch;
  return scratch.path;
}

}  // namespace qm::fuzz
