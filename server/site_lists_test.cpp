// The folder of site word lists: atomic writes, what a scan takes and leaves
// out, and a Kubernetes ConfigMap's swap of its "..data" link.
#include "server/site_lists.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm::server {
namespace {

namespace fs = std::filesystem;

class SiteListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qm_site_lists_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // id: words joined with ' ', one entry per list.
  static std::vector<std::string> shown(const std::vector<SiteList>& lists) {
    std::vector<std::string> out;
    for (const auto& l : lists) {
      std::string entry = l.id + ":";
      for (const auto& w : l.words) entry += " " + std::string(w.begin(), w.end());
      out.push_back(entry);
    }
    return out;
  }

  fs::path dir_;
};

TEST_F(SiteListsTest, WritesByRenameAndScansOnlyAfterAChange) {
  SiteListFolder folder((dir_ / "lists").string(), {});
  folder.write("shop", {"zorbly", "quixel", ""});
  // Only the list itself is left, readable by every replica's user.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_ / "lists")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"shop.words"});
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "lists/shop.words").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  auto first = folder.scan();
  ASSERT_TRUE(first);
  EXPECT_EQ(shown(*first), std::vector<std::string>{"shop: zorbly quixel"});
  EXPECT_FALSE(folder.scan()) << "nothing changed";

  folder.write("shop", {"plonk"});
  folder.write("menu", {"caf\xC3\xA9"});
  auto second = folder.scan();
  ASSERT_TRUE(second);
  ASSERT_EQ(second->size(), 2u);
  EXPECT_EQ((*second)[0].words, std::vector<std::u16string>{u"café"});
  EXPECT_EQ((*second)[1].words, std::vector<std::u16string>{u"plonk"});

  fs::remove(dir_ / "lists/menu.words");
  auto third = folder.scan();
  ASSERT_TRUE(third);
  EXPECT_EQ(shown(*third), std::vector<std::string>{"shop: plonk"});
}

TEST_F(SiteListsTest, RefusesWhatCannotBeWrittenAndWritesNothing) {
  SiteListFolder folder(dir_.string(), {});
  EXPECT_THROW(folder.write("shop", {"two\nlines"}), std::invalid_argument);
  EXPECT_THROW(folder.write("shop", {"cr\rhere"}), std::invalid_argument);
  EXPECT_THROW(folder.write("../etc", {"x"}), std::invalid_argument);
  EXPECT_THROW(folder.write("", {"x"}), std::invalid_argument);
  EXPECT_TRUE(fs::is_empty(dir_));
  SiteListFolder unwritable("/proc/no-such-folder", {});
  EXPECT_THROW(unwritable.write("shop", {"x"}), std::runtime_error);
}

TEST_F(SiteListsTest, LeavesOutWhatIsNoList) {
  std::vector<std::string> warnings;
  SiteListFolder folder(dir_.string(), {.maxLists = 2, .maxBytes = 64},
                        [&](const std::string& w) { warnings.push_back(w); });
  put(dir_ / "a.words", "alpha\r\nbeta\n");
  put(dir_ / "b.words", std::string(65, 'x'));         // over the size limit
  put(dir_ / "c.words", "gamma");
  put(dir_ / "d.words", "delta");                      // past the first two lists
  put(dir_ / "notes.txt", "not a list");
  put(dir_ / ".e.words.tmp", "a temporary file");
  put(dir_ / "bad name.words", "not an identifier");
  fs::create_directory(dir_ / "f.words");              // a folder
  ASSERT_EQ(::mkfifo((dir_ / "g.words").c_str(), 0600), 0);  // would block a plain open
  auto lists = folder.scan();
  ASSERT_TRUE(lists);
  EXPECT_EQ(shown(*lists), (std::vector<std::string>{"a: alpha beta", "c: gamma"}));
  EXPECT_EQ(warnings.size(), 4u);  // b, d, f and g, each once
  folder.scan();
  EXPECT_EQ(warnings.size(), 4u) << "told again without a change";
}

TEST_F(SiteListsTest, NamesDifferingInCaseAreOneListTheLatestFile) {
  SiteListFolder folder(dir_.string(), {});
  folder.write("shop", {"old"});
  folder.write("SHOP", {"new"});
  auto lists = folder.scan();
  ASSERT_TRUE(lists);
  EXPECT_EQ(shown(*lists), std::vector<std::string>{"SHOP: new"});
}

// A ConfigMap volume: every key is a link through "..data", a link to a
// folder of this version's files; an update makes a new folder and renames a
// new link over "..data" in one step.
TEST_F(SiteListsTest, FollowsAConfigMapSwap) {
  put(dir_ / "..2026_01_01_v1/shop.words", "zorbly\n");
  fs::create_directory_symlink("..2026_01_01_v1", dir_ / "..data");
  fs::create_symlink("..data/shop.words", dir_ / "shop.words");
  SiteListFolder folder(dir_.string(), {});
  auto before = folder.scan();
  ASSERT_TRUE(before);
  EXPECT_EQ(shown(*before), std::vector<std::string>{"shop: zorbly"});

  put(dir_ / "..2026_01_01_v2/shop.words", "quixel\n");
  fs::create_directory_symlink("..2026_01_01_v2", dir_ / "..data_tmp");
  fs::rename(dir_ / "..data_tmp", dir_ / "..data");
  fs::remove_all(dir_ / "..2026_01_01_v1");
  auto after = folder.scan();
  ASSERT_TRUE(after);
  EXPECT_EQ(shown(*after), std::vector<std::string>{"shop: quixel"});
}

}  // namespace
}  // namespace qm::server
