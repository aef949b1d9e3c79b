#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/text.h"

namespace qm::fs {
namespace {

namespace stdfs = std::filesystem;

// One file rewritten in place, each version by one write, while it is read:
// every read returns one version or refuses a file that kept changing.
TEST(FileConcurrency, ReadsOfAFileRewrittenInPlaceAreNeverTorn) {
  const stdfs::path path = stdfs::temp_directory_path() / ("qm_torn_read_" + std::to_string(::getpid()) + ".dic");
  const std::string versions[2] = {std::string(200'000, 'a'), std::string(600'000, 'b')};
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, versions[0].data(), versions[0].size()), static_cast<ssize_t>(versions[0].size()));
    ::close(fd);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int round = 1; !done; ++round) {
      const std::string& v = versions[round % 2];
      const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
      if (fd < 0) continue;
      const ssize_t written = ::write(fd, v.data(), v.size());
      ::close(fd);
      if (written != static_cast<ssize_t>(v.size())) ADD_FAILURE() << "short write";
    }
  });

  // A reader cannot tell a writer paused between two chunks of its write
  // from a shorter file: such a read is the file as it stood, one version's
  // beginning. What must never come back is bytes of two versions in one copy.
  const std::u16string name = text::fromUtf8(path.string());
  long whole = 0, refused = 0, torn = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    try {
      const std::string got = readFileWhole(name, 1u << 20);
      const auto as = static_cast<std::size_t>(std::count(got.begin(), got.end(), 'a'));
      const bool oneVersion = (as == got.size() && got.size() <= versions[0].size()) ||
                              (as == 0 && got.size() <= versions[1].size());
      if (oneVersion) {
        ++whole;
      } else if (++torn < 4) {
        ADD_FAILURE() << "torn: " << got.size() << " bytes, " << as << " of the first version";
      }
    } catch (const Error& e) {
      ASSERT_EQ(e.number(), kFileChanged);
      ++refused;
    }
  }
  done = true;
  writer.join();
  stdfs::remove(path);
  EXPECT_EQ(torn, 0) << whole << " whole, " << refused << " refused";
  EXPECT_GT(whole + refused, 0);
}

}  // namespace
}  // namespace qm::fs
