/*
 * Tests the qm::fs path functions against real files. The FileSystem fixture gives each test its
 * own folder under the system temp directory. write() puts files there, and path() turns a path
 * relative to that folder into the UTF-16 form the functions take. errorOf() turns a raised Error
 * into its number, so expected failures read as plain comparisons.
 */
#include "platform/filesystem.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/error.h"
#include "platform/text.h"

namespace qm::fs {
namespace {

namespace stdfs = std::filesystem;

// A fresh folder per test, removed afterwards.
class FileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (stdfs::temp_directory_path() / "qm_fs_XXXXXX").string();
    // mkdtemp rewrites the XXXXXX inside tmpl's own buffer, so afterwards tmpl holds the name of
    // the folder it created.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    // ReadErrors strips all permissions from a file and a folder; without restoring them,
    // remove_all could not enter the folder and it would be left behind. Errors go to ec and are
    // ignored.
    stdfs::permissions(root_, stdfs::perms::owner_all, ec);
    stdfs::remove_all(root_, ec);
  }
  void write(const std::string& rel, const std::string& bytes) {
    stdfs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  std::u16string path(const std::string& rel) const { return text::fromUtf8((root_ / rel).string()); }
  // Returns 0 when f raises nothing; an exception other than Error is not caught and fails the
  // test.
  static int errorOf(auto&& f) {
    try {
      f();
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  }
  stdfs::path root_;
};

TEST_F(FileSystem, ResolvesEachComponentWithoutRegardToCase) {
  write("Dictionaries/English.dic", "x");
  write("Dictionaries/MyWords.txt", "y");
  write("Dictionaries/mywords.TXT", "z");
  write("Dictionaries/MYWORDS.txt", "w");

  EXPECT_EQ(resolve(path("Dictionaries/English.dic")), path("Dictionaries/English.dic"));
  EXPECT_EQ(resolve(path("DICTIONARIES/ENGLISH.DIC")), path("Dictionaries/English.dic"));
  // Exact name wins; otherwise the first match in binary order.
  EXPECT_EQ(resolve(path("dictionaries/mywords.TXT")), path("Dictionaries/mywords.TXT"));
  // No name matches "Mywords.txt" exactly. Three match without regard to case, and "MYWORDS.txt"
  // sorts first because 'Y' (0x59) is below 'y' (0x79) and 'M' (0x4D) is below 'm' (0x6D).
  EXPECT_EQ(resolve(path("dictionaries/Mywords.txt")), path("Dictionaries/MYWORDS.txt"));
  EXPECT_EQ(readFile(path("dictionaries/MYWORDS.TXT")), "w");
  EXPECT_TRUE(isPlainFile(path("DICTIONARIES/english.DIC")));
  // Nothing matches: the path comes back unchanged.
  EXPECT_EQ(resolve(path("dictionaries/none.txt")), path("dictionaries/none.txt"));
  // A path holding U+0000 names nothing, so resolve returns it whole, including the part after the
  // NUL.
  EXPECT_EQ(resolve(u"a\0b"), std::u16string(u"a\0b"));
}

TEST_F(FileSystem, ListsPlainFilesOnly) {
  write("d/b.dic", "");
  write("d/a.dic", "");
  write("d/.hidden.dic", "");
  write("d/sub/c.dic", "");
  ::mkfifo((root_ / "d/pipe").c_str(), 0600);
  stdfs::create_symlink(root_ / "d/a.dic", root_ / "d/link.dic");
  stdfs::create_symlink(root_ / "d/sub", root_ / "d/linkdir");

  // Only the folder "d" exists, so "D" is found only by resolving without regard to case.
  auto names = listFolder(path("D"));
  std::sort(names.begin(), names.end());
  // Sorted because listFolder keeps the file system's order. The link to a regular file counts as
  // plain; the hidden file, subfolder, FIFO and link to a folder do not.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"a.dic", u"b.dic", u"link.dic"}));

  EXPECT_TRUE(isPlainFile(path("d/a.dic")));
  EXPECT_FALSE(isPlainFile(path("d/.hidden.dic")));
  EXPECT_FALSE(isPlainFile(path("d/sub")));
  EXPECT_FALSE(isPlainFile(path("d/pipe")));
  EXPECT_FALSE(isPlainFile(path("d/missing")));
  EXPECT_FALSE(isPlainFile(u""));

  EXPECT_EQ(errorOf([&] { listFolder(path("nowhere")); }), kPathNotFound);
  // A regular file where a folder is expected counts as missing, not unreadable.
  EXPECT_EQ(errorOf([&] { listFolder(path("d/a.dic")); }), kPathNotFound);
  EXPECT_EQ(errorOf([&] { listFolder(u""); }), kPathNotFound);
}

TEST_F(FileSystem, ReadsWholeFilesOfAnySize) {
  for (std::size_t size : {0u, 64000u, 64001u, 65536u, 200000u}) {
    std::string bytes(size, '\0');
    // Since 7 is coprime with 256, every byte value appears in each 256 bytes, so a dropped or
    // misplaced chunk changes the content.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    write("f.bin", bytes);
    EXPECT_EQ(readFile(path("f.bin")), bytes) << size;
  }
}

TEST_F(FileSystem, ReadErrors) {
  write("d/x.txt", "x");
  ::mkfifo((root_ / "pipe").c_str(), 0600);
  EXPECT_EQ(errorOf([&] { readFile(path("missing.txt")); }), kFileNotFound);
  // A path that continues past a regular file is reported missing (53), not unreadable.
  EXPECT_EQ(errorOf([&] { readFile(path("d/x.txt/y")); }), kFileNotFound);
  EXPECT_EQ(errorOf([&] { readFile(u""); }), kFileNotFound);
  // Without the U+0000 rule, the OS would cut the name at the NUL and open d/x.txt itself.
  EXPECT_EQ(errorOf([&] { readFile(path("d/x.txt") + u'\0'); }), kFileNotFound);
  EXPECT_EQ(errorOf([&] { readFile(path("d")); }), kPermissionDenied);     // a folder
  EXPECT_EQ(errorOf([&] { readFile(path("pipe")); }), kPermissionDenied);  // must not wait for a writer
  if (::geteuid() != 0) {  // root reads anything
    stdfs::permissions(root_ / "d/x.txt", stdfs::perms::none);
    EXPECT_EQ(errorOf([&] { readFile(path("d/x.txt")); }), kPermissionDenied);
    stdfs::permissions(root_ / "d", stdfs::perms::none);
    EXPECT_EQ(errorOf([&] { listFolder(path("d")); }), kPermissionDenied);
  }
}

TEST_F(FileSystem, ModifiedDateHasFullResolution) {
  write("f.txt", "x");
  const stdfs::path p = root_ / "f.txt";
  // The first entry leaves the access time alone. `expected` goes through the same cast to
  // Date::duration, so the test demands exactly the resolution Date holds.
  const timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  const Date expected = Date(std::chrono::duration_cast<Date::duration>(std::chrono::seconds(1700000000) +
                                                                        std::chrono::nanoseconds(123456789)));
  // The upper-case name also checks that modifiedDate resolves case.
  EXPECT_EQ(modifiedDate(path("F.TXT")), expected);
  EXPECT_EQ(errorOf([&] { modifiedDate(path("gone.txt")); }), kFileNotFound);
}

}  // namespace
}  // namespace qm::fs
