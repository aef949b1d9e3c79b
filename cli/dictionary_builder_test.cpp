// The dictionary writer against what may already lie at, or beside, the
// output path. Run as root (as CI does), a writer that followed links or
// replaced special files would damage the system; these fixtures stay inside
// a fresh folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "cli/dictionary_builder.h"
#include "platform/error.h"

namespace qm::cli {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class WriteFileSafely : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "querymend_writer_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The names in the folder, apart from the ones a test made itself.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.insert(e.path().filename().string());
    return out;
  }
  fs::path dir_;
};

TEST_F(WriteFileSafely, PlantedSymlinkAtTheTemporaryNameIsSkipped) {
  const fs::path victim = dir_ / "victim", out = dir_ / "out.dic";
  writeFile(victim, "precious");
  // The name the first attempt takes is taken by a link to another file, as
  // an attacker who guessed it would plant it.
  fs::create_symlink(victim, dir_ / "planted");
  int calls = 0;
  writeFileSafely(out.string(), "new words", [&](const std::string& target) {
    EXPECT_EQ(target, "out.dic");
    return ++calls == 1 ? std::string("planted") : std::string("fresh");
  });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(readFile(victim), "precious");
  EXPECT_TRUE(fs::is_symlink(dir_ / "planted"));
  EXPECT_EQ(readFile(out), "new words");
  EXPECT_EQ(names(), (std::set<std::string>{"out.dic", "planted", "victim"})) << "no temporary file is left";
}

TEST_F(WriteFileSafely, RandomTemporaryNameIsHiddenAndGone) {
  const fs::path out = dir_ / "out.dic";
  // The fixed name an earlier writer used, planted with a link.
  writeFile(dir_ / "victim", "precious");
  fs::create_symlink(dir_ / "victim", dir_ / "out.dic.partial");
  writeFileSafely(out.string(), "words");
  EXPECT_EQ(readFile(out), "words");
  EXPECT_EQ(readFile(dir_ / "victim"), "precious");
  EXPECT_EQ(names(), (std::set<std::string>{"out.dic", "out.dic.partial", "victim"}));
}

TEST_F(WriteFileSafely, RefusesToReplaceWhatIsNotARegularFile) {
  const fs::path victim = dir_ / "victim";
  writeFile(victim, "precious");
  const fs::path fifo = dir_ / "fifo", link = dir_ / "link", folder = dir_ / "folder";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(victim, link);
  fs::create_directory(folder);
  // A device of our own where we may make one (root); otherwise the system's
  // null device, which a non-root writer could not replace anyway.
  fs::path device = dir_ / "null";
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) device = "/dev/null";

  for (const fs::path& path : {device, fifo, link, folder}) {
    struct stat before {};
    ASSERT_EQ(lstat(path.c_str(), &before), 0) << path;
    try {
      writeFileSafely(path.string(), "words");
      ADD_FAILURE() << "replaced " << path;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kInvalidArgument) << path;
    }
    struct stat after {};
    ASSERT_EQ(lstat(path.c_str(), &after), 0) << path;
    EXPECT_EQ(after.st_mode, before.st_mode) << path;
    EXPECT_EQ(after.st_ino, before.st_ino) << path;
  }
  EXPECT_EQ(readFile(victim), "precious");
  EXPECT_EQ(names().size(), device.parent_path() == dir_ ? 5u : 4u) << "no temporary file is left";
}

TEST_F(WriteFileSafely, KeepsTheModeOfAnExistingTargetAndUsesTheUmaskForANewOne) {
  const fs::path secret = dir_ / "secret.dic", fresh = dir_ / "fresh.dic";
  writeFile(secret, "old");
  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  writeFileSafely(secret.string(), "new");
  EXPECT_EQ(readFile(secret), "new");
  EXPECT_EQ(fs::status(secret).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  const mode_t mask = umask(027);
  writeFileSafely(fresh.string(), "new");
  umask(mask);
  EXPECT_EQ(fs::status(fresh).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(WriteFileSafely, FailureIsAnErrorAndLeavesTheTargetAlone) {
  const fs::path out = dir_ / "out.dic";
  writeFile(out, "old");
  EXPECT_THROW(writeFileSafely((dir_ / "missing" / "out.dic").string(), "x"), Error);
  EXPECT_THROW(writeFileSafely(dir_.string() + "/", "x"), Error);
  if (geteuid() != 0) {  // root writes into a read-only folder regardless
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(writeFileSafely(out.string(), "new"), Error);
    fs::permissions(dir_, fs::perms::owner_all);
  }
  EXPECT_EQ(readFile(out), "old");
}

}  // namespace
}  // namespace qm::cli
