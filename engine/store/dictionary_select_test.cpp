/*
 * Tests language selection and custom dictionary builds through OrthexChecker, each test against a
 * temporary folder, with results read back from the process-wide shared store. The
 * DictionaryFolder fixture creates the folder, points its engine at it and removes it afterwards.
 * Its helpers write raw files, install a copy of the test English dictionary and shift
 * modification times. The store outlives each test, so every test uses identifiers of its own.
 * Many tests create further engines that act as separate requests and see what earlier requests
 * stored.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/orthex_checker.h"
#include "engine/store/dictionary_snapshot.h"
#include "platform/error.h"
#include "platform/shared_store.h"
#include "platform/text.h"

namespace qm::engine {
namespace {

namespace stdfs = std::filesystem;
using Words = std::vector<std::u16string>;
using namespace std::chrono_literals;

// Reads the property as it currently stands in kGroup, so a test sees what any engine in the
// process stored.
Variant load(const std::u16string& name) { return OrthexChecker::SharedProperyLoad(kGroup, name); }

// Gives a comparable word list: Null becomes "<null>", any non-array becomes its text in angle
// brackets (an empty string gives "<>", the reset value), and an array gives its strings.
Words bucket(const std::u16string& name) {
  const Variant v = load(name);
  if (v.isNull()) return {u"<null>"};
  if (!v.isArray()) return {u"<" + v.toText() + u">"};
  return v.toStrings();
}

// A dictionary folder of its own per test; the store is shared by the whole
// process, so every test also uses identifiers of its own.
class DictionaryFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test name make the folder unique per run and per test, and
    // remove_all clears anything a crashed earlier run left behind.
    dir_ = stdfs::temp_directory_path() /
           ("qm_select_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(dir_);
    stdfs::create_directories(dir_);
    // Only this fixture engine is pointed at the folder; every other engine a test creates needs
    // its own DictionaryPath call.
    engine.DictionaryPath(Variant(folder()));
  }
  void TearDown() override { stdfs::remove_all(dir_); }

  // The trailing slash matters because the engine appends file names directly, e.g. folder() +
  // u"LATE.TXT" in the error text checked below.
  std::u16string folder() const { return text::fromUtf8(dir_.string() + "/"); }
  stdfs::path file(const std::string& name) const { return dir_ / name; }
  // Binary mode keeps "\r\n" line ends and bytes such as "\x00" exactly as given.
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  void installLanguage(const std::string& name) const {
    stdfs::copy_file(QM_TEST_DATA_DIR "dictionaries/english.dic", dir_ / (name + ".dic"));
  }
  // The time is set relative to now; a positive offset makes the file newer than a build time just
  // stored, a negative one older.
  void setModified(const std::string& name, stdfs::file_time_type::duration fromNow) const {
    stdfs::last_write_time(dir_ / name, stdfs::file_time_type::clock::now() + fromNow);
  }

  // Returns the Error that f throws. When nothing is thrown it records a failure and returns a
  // blank Error numbered 0, so the caller's own checks still run and fail.
  template <class F>
  static Error errorOf(F&& f) {
    try {
      f();
    } catch (const Error& e) {
      return e;
    }
    ADD_FAILURE() << "no error raised";
    return Error(0, u"", u"");
  }

  OrthexChecker engine;
  stdfs::path dir_;
};

using ListDictionariesTest = DictionaryFolder;

// Only .dic names in any case that the loader accepts are listed: "notes.txt" and "a.dict" fail
// the suffix, the directory "folder.dic" fails FileExists, and the hidden ".old.dic" and the bare
// ".dic" are expected to be left out too.
TEST_F(ListDictionariesTest, ListsPlainDicFilesWithoutTheirExtension) {
  EXPECT_TRUE(engine.ListDictionaries().empty());
  write("EN.DIC", "x");
  write("french.dic", "x");
  write("notes.txt", "x");
  write("a.dict", "x");
  write(".old.dic", "x");
  write(".dic", "x");
  stdfs::create_directories(file("folder.dic"));
  Words names = engine.ListDictionaries();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Words{u"EN", u"french"}));
}

TEST_F(ListDictionariesTest, ListsInNameOrder) {
  // Which languages fit in the selection must not follow the file system's
  // listing order (creation order, hash order...).
  Words expected;
  // The names lang10 to lang29 are written in reverse. Their two-digit suffixes make text order
  // equal numeric order, so the sorted result must equal expected.
  for (int i = 0; i < 20; ++i) expected.push_back(u"lang" + text::decimal(10 + i));
  for (auto it = expected.rbegin(); it != expected.rend(); ++it) write(text::toUtf8(*it) + ".dic", "x");
  EXPECT_EQ(engine.ListDictionaries(), expected);
}

// Listing an unreadable folder throws here; AddDictionary and the loader catch that and report the
// missing dictionary instead.
TEST_F(ListDictionariesTest, MissingFolderRaises) {
  engine.DictionaryPath(Variant(folder() + u"nowhere/"));
  EXPECT_THROW(engine.ListDictionaries(), Error);
}

using LanguageTest = DictionaryFolder;

// The first load sets .LOADED and stores the words, phonetic and ranked sections. A later engine
// trusts .LOADED and never opens the file, which is why deleting it before the second engine still
// succeeds.
TEST_F(LanguageTest, LoadsOncePerProcessAndStoresEverySection) {
  installLanguage("t_lang_once");
  EXPECT_TRUE(engine.AddDictionary(u"t_lang_once").isTrue());
  EXPECT_EQ(bucket(u"ORTHEX.t_lang_once.WORDS.97"), (Words{u"apple", u"apply"}));
  EXPECT_EQ(bucket(u"ORTHEX.t_lang_once.PHON.66"), (Words{u"BNN#b0", u"BNTN#b1"}));
  EXPECT_EQ(load(u"ORTHEX.t_lang_once.RANKED"), Variant(u"APPLE$BANANA$"));
  EXPECT_TRUE(load(u"ORTHEX.t_lang_once.LOADED").isTrue());

  // Same instance: already selected. Another instance: no file access at all.
  EXPECT_EQ(engine.AddDictionary(u"t_lang_once").kind(), Variant::Kind::Boolean);
  EXPECT_FALSE(engine.AddDictionary(u"t_lang_once").isTrue());
  stdfs::remove(file("t_lang_once.dic"));
  OrthexChecker second;
  second.DictionaryPath(Variant(folder()));
  EXPECT_TRUE(second.AddDictionary(u"t_lang_once").isTrue());
  EXPECT_EQ(second.arrDictionaryList, (Words{u"t_lang_once"}));
}

// Fourteen placeholder names fill the selection, so the 15th language is refused before loading
// and .LOADED stays Empty. Custom arrays are appended without that limit, which gives a size of
// 15.
TEST_F(LanguageTest, SelectionHoldsAtMostFourteenLanguages) {
  installLanguage("t_lang_15th");
  for (int i = 0; i < 14; ++i) engine.arrDictionaryList.push_back(u"held" + text::decimal(i));
  EXPECT_FALSE(engine.AddDictionary(u"t_lang_15th").isTrue());
  EXPECT_TRUE(load(u"ORTHEX.t_lang_15th.LOADED").isEmpty());
  EXPECT_TRUE(engine.LoadDictArrayCustom_From_Array(u"t_15th", Variant::fromStrings({u"word"}), false).isTrue());
  EXPECT_EQ(engine.arrDictionaryList.size(), 15u);
}

// AddDictionary appends the name before loading, so the failing name stays selected. The expected
// text is rebuilt from ListDictionaries and lists english and french; notes.txt is ignored.
TEST_F(LanguageTest, MissingLanguageRaises100AndKeepsTheSelection) {
  installLanguage("english");
  installLanguage("french");
  write("notes.txt", "x");
  EXPECT_TRUE(engine.AddDictionary(u"english").isTrue());
  const Error e = errorOf([&] { engine.AddDictionary(u"t_latin"); });
  EXPECT_EQ(e.number(), 100);
  EXPECT_EQ(e.source(), u"ASP Querymend");
  const Words installed = engine.ListDictionaries();
  ASSERT_EQ(installed.size(), 2u);
  EXPECT_EQ(e.description(), u"Dictionary 't_latin' Does Not Exist. \r\nAvailable dictionaries are :" +
                                 text::join(installed, u", "));
  EXPECT_EQ(engine.arrDictionaryList, (Words{u"english", u"t_latin"}));
  EXPECT_TRUE(load(u"ORTHEX.t_latin.LOADED").isEmpty());
}

// Each name holds a separator or "..", so holdsPath sends it straight to error 100 in both entry
// points without looking anything up, and no .LOADED is stored under it.
TEST_F(LanguageTest, NamesThatReachOutsideTheFolderAreError100) {
  // Real dictionaries one folder up and one folder down: a language name
  // must not reach either.
  const stdfs::path outside = dir_ / "t_outside.dic";
  stdfs::create_directories(dir_ / "dics" / "sub");
  stdfs::copy_file(QM_TEST_DATA_DIR "dictionaries/english.dic", outside);
  stdfs::copy_file(QM_TEST_DATA_DIR "dictionaries/english.dic", dir_ / "dics" / "sub" / "t_sub.dic");
  engine.DictionaryPath(Variant(folder() + u"dics/"));
  const std::u16string absolute = text::fromUtf8((dir_ / "t_outside").string());
  for (const std::u16string name : {u"../t_outside", absolute.c_str(), u"sub/t_sub", u"sub\\t_sub", u"./sub/t_sub",
                                    u"..", u"../x", u"/tmp/x", u"a/b"}) {
    SCOPED_TRACE(text::toUtf8(name));
    OrthexChecker request;
    request.DictionaryPath(Variant(folder() + u"dics/"));
    EXPECT_EQ(errorOf([&] { request.AddDictionary(name); }).number(), 100);
    EXPECT_EQ(errorOf([&] { request.LoadLanguageDictionary(name); }).number(), 100);
    EXPECT_TRUE(load(u"ORTHEX." + name + u".LOADED").isEmpty());
  }
}

TEST_F(LanguageTest, EverySpellingOfANameIsOneDictionary) {
  // Forty spellings a visitor might send: one dictionary in the store, under
  // the installed file's name, and one snapshot.
  installLanguage("t_spelling");
  // Counts the store's names that begin with the identifier in any case. A second copy stored
  // under another spelling would raise this count.
  const auto stored = [] {
    std::size_t n = 0;
    for (const std::u16string& name : SharedStore::instance().names(kGroup))
      if (text::toUpper(name).starts_with(u"ORTHEX.T_SPELLING")) ++n;
    return n;
  };
  EXPECT_TRUE(engine.AddDictionary(u"t_spelling").isTrue());
  const std::size_t once = stored();
  const SnapshotPtr snapshot = publishedSnapshot(u"t_spelling");
  ASSERT_NE(snapshot, nullptr);
  const std::u16string name = u"t_spelling";
  // Masks 1 to 40 upper-case letters by bit and skip the underscore. For example, mask 5 (binary
  // 101) changes the first and third letters and gives "T_sPelling".
  for (unsigned mask = 1; mask <= 40; ++mask) {
    std::u16string spelling = name;
    for (std::size_t i = 0, bit = 0; i < spelling.size(); ++i) {
      if (spelling[i] == u'_') continue;
      if (mask & (1u << bit++)) spelling[i] = text::toUpper(spelling[i]);
    }
    SCOPED_TRACE(text::toUtf8(spelling));
    OrthexChecker request;
    request.DictionaryPath(Variant(folder()));
    // Every spelling resolves by a case-insensitive match to the installed name, so nothing is
    // loaded again.
    EXPECT_TRUE(request.AddDictionary(spelling).isTrue());
    EXPECT_EQ(request.arrDictionaryList, Words{name});
    EXPECT_FALSE(request.AddDictionary(spelling).isTrue());  // already selected
    EXPECT_TRUE(request.SpellCheck(u"banana"));
  }
  // An equal count and the very same snapshot pointer show that no spelling caused a reload.
  EXPECT_EQ(stored(), once);
  EXPECT_EQ(publishedSnapshot(u"t_spelling"), snapshot);
}

TEST_F(LanguageTest, AFailedFileIsNotReadAgainUntilItChanges) {
  // A damaged file the size of the good one; then the good content written
  // over it with the old modification time: the same version as far as the
  // loader can tell, so it keeps failing without reading; a new time mends it.
  const auto good = [] {
    std::ifstream in(QM_TEST_DATA_DIR "dictionaries/english.dic", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // The content is all 'a' with no section separator, so the first load raises 103 and the failure
  // is remembered with the file's stamp.
  write("t_failed.dic", std::string(good.size(), 'a'));
  const auto damagedTime = stdfs::last_write_time(file("t_failed.dic"));
  const auto attempt = [&] {
    OrthexChecker request;
    request.DictionaryPath(Variant(folder()));
    return request.AddDictionary(u"t_failed");
  };
  EXPECT_EQ(errorOf(attempt).number(), 103);
  {
    // The file is rewritten in place rather than replaced, and the old time is restored, so size,
    // time, inode and device all match the remembered stamp. The stored error is then thrown
    // without reading.
    std::fstream rewrite(file("t_failed.dic"), std::ios::in | std::ios::out | std::ios::binary);
    rewrite << good;
  }
  stdfs::last_write_time(file("t_failed.dic"), damagedTime);
  const Error remembered = errorOf(attempt);
  EXPECT_EQ(remembered.number(), 103);
  EXPECT_EQ(remembered.description(), u"Dictionary 't_failed' Is Damaged: no phonetic section.");
  EXPECT_TRUE(load(u"ORTHEX.t_failed.LOADED").isEmpty());

  // A modification time one second ahead no longer matches the stamp, so the file is read and
  // loads.
  setModified("t_failed.dic", 1s);
  EXPECT_TRUE(attempt().isTrue());
  EXPECT_EQ(bucket(u"ORTHEX.t_failed.WORDS.98"), (Words{u"banana", u"bandana"}));
}

TEST_F(LanguageTest, FilesOverTheSizeLimitAreRefusedUnread) {
  // A sparse file of 1 GiB would cost gigabytes to read; the default limit
  // refuses it from its size alone.
  write("t_huge.dic", "");
  // The 1 GiB file (1ull << 30) is sparse, with no data written; the size limit refuses it before
  // any content is read.
  stdfs::resize_file(file("t_huge.dic"), 1ull << 30);
  const Error huge = errorOf([&] { engine.AddDictionary(u"t_huge"); });
  EXPECT_EQ(huge.number(), kFileTooLarge);
  EXPECT_NE(text::toUtf8(huge.description()).find("over the limit"), std::string::npos);
  EXPECT_TRUE(load(u"ORTHEX.t_huge.LOADED").isEmpty());

  // The limit is the engine's, for language files and word lists alike.
  installLanguage("t_small_limit");
  write("t_list.txt", "apple\r\nbanana\r\ncherry");
  // 16 bytes is below both the installed dictionary and the 21-byte word list
  // ("apple\r\nbanana\r\ncherry").
  engine.MaxFileBytes(16);
  EXPECT_EQ(errorOf([&] { engine.AddDictionary(u"t_small_limit"); }).number(), kFileTooLarge);
  EXPECT_EQ(errorOf([&] { engine.addCustomDictionary(Variant(u"t_list.txt")); }).number(), kFileTooLarge);
  // The default limit is restored so the same engine can read the list afterwards.
  engine.MaxFileBytes(OrthexChecker::kDefaultMaxFileBytes);
  EXPECT_TRUE(engine.addCustomDictionary(Variant(u"t_list.txt")).isTrue());
}

TEST_F(LanguageTest, AFolderWithDoubledSlashesStillFindsItsFiles) {
  // In a path "//" marks an absolute name given after the folder; a folder
  // configured with one of its own ("/srv//dicts//") must still be read.
  installLanguage("t_lang_slashes");
  write("slashes.txt", "kiwi");
  // The folder is given as parent + "//" + name + "//", and both the language load and the custom
  // list must still resolve inside it.
  engine.DictionaryPath(Variant(text::fromUtf8(dir_.parent_path().string() + "//" + dir_.filename().string() + "//")));
  EXPECT_TRUE(engine.AddDictionary(u"t_lang_slashes").isTrue());
  EXPECT_TRUE(engine.addCustomDictionary(Variant(u"slashes.txt")).isTrue());
  // Custom identifiers upper-case the file name. Bucket numbers are the character code of the
  // first letter: 107 for 'k', 97 for 'a', 122 for 'z'.
  EXPECT_EQ(bucket(u"ORTHEX.APP_CUSTOM_SLASHES.TXT.WORDS.107"), (Words{u"kiwi"}));
}

TEST_F(LanguageTest, DamagedFileRaises103AndStoresNothing) {
  // No section separator: bucket separators only, nothing at all, or one
  // 10 MB line.
  for (const std::string& content :
       {std::string("apple\r\n+++++++++\r\nbanana"), std::string(), "a" + std::string(10'000'000, '=')}) {
    write("t_damaged.dic", content);
    OrthexChecker request;
    request.DictionaryPath(Variant(folder()));
    const Error e = errorOf([&] { request.AddDictionary(u"t_damaged"); });
    EXPECT_EQ(e.number(), 103);
    EXPECT_EQ(e.source(), u"ASP Querymend");
    EXPECT_EQ(e.description(), u"Dictionary 't_damaged' Is Damaged: no phonetic section.");
    EXPECT_TRUE(load(u"ORTHEX.t_damaged.WORDS.97").isEmpty());
    EXPECT_TRUE(load(u"ORTHEX.t_damaged.LOADED").isEmpty());
  }

  // Mended on disk, the next request loads it.
  stdfs::copy_file(QM_TEST_DATA_DIR "dictionaries/english.dic", file("t_damaged.dic"),
                   stdfs::copy_options::overwrite_existing);
  // Overwriting the file changes its stamp, so the remembered failure no longer matches and the
  // next request reads the file and loads it.
  OrthexChecker next;
  next.DictionaryPath(Variant(folder()));
  EXPECT_TRUE(next.AddDictionary(u"t_damaged").isTrue());
  EXPECT_EQ(bucket(u"ORTHEX.t_damaged.WORDS.98"), (Words{u"banana", u"bandana"}));
}

TEST_F(LanguageTest, OddFilesLoadWithoutHarm) {
  // A .dic is not validated when loaded (that would cost its speed); what it
  // holds lands in the buckets it names, and nothing outside them.
  static const char binary[] = "\x00\xff\x9d\r\n\x80uro\r\n==========================================\r\n#\x01";
  // The phonetic entry is stored as written under bucket 65 ('A'), even though its references
  // point past the one-word list.
  write("t_odd_refs.dic", "apple\r\n==========================================\r\nAPL#a99|z5");
  // sizeof - 1 drops only the terminating zero and keeps the leading "\x00", so the first word
  // starts with char 0 and lands in bucket 0.
  write("t_odd_binary.dic", std::string(binary, sizeof binary - 1));
  // Both sections are empty yet the file loads, and bucket 97 then holds an empty non-array value,
  // read back as "<>".
  write("t_odd_empty_sections.dic", "\r\n==========================================\r\n");
  for (const std::u16string name : {u"t_odd_refs", u"t_odd_binary", u"t_odd_empty_sections"}) {
    SCOPED_TRACE(text::toUtf8(name));
    EXPECT_TRUE(engine.AddDictionary(name).isTrue());
    EXPECT_TRUE(load(u"ORTHEX." + name + u".LOADED").isTrue());
  }
  EXPECT_EQ(bucket(u"ORTHEX.t_odd_refs.PHON.65"), (Words{u"APL#a99|z5"}));
  EXPECT_EQ(bucket(u"ORTHEX.t_odd_binary.WORDS.0"), (Words{std::u16string(u"\0\u00FF\u009D", 3), u"\u20ACuro"}));
  EXPECT_EQ(bucket(u"ORTHEX.t_odd_empty_sections.WORDS.97"), Words{u"<>"});
}

using CustomFileTest = DictionaryFolder;

TEST_F(CustomFileTest, RebuildsOnlyWhenTheFileChanged) {
  write("MyWords.txt", "zebra\r\napple");
  // The identifier trims and upper-cases the argument, so " MyWords.txt " and "mywords.txt" both
  // name APP_CUSTOM_MYWORDS.TXT.
  EXPECT_TRUE(engine.addCustomDictionary(Variant(u" MyWords.txt ")).isTrue());
  EXPECT_EQ(engine.arrDictionaryList, (Words{u"APP_CUSTOM_MYWORDS.TXT"}));
  EXPECT_EQ(bucket(u"ORTHEX.APP_CUSTOM_MYWORDS.TXT.WORDS.122"), (Words{u"zebra"}));
  EXPECT_TRUE(load(u"ORTHEX.APP_CUSTOM_MYWORDS.TXT.TIMELOADED").isDate());

  // The file is not dated after TIMELOADED, so the second call skips the build and returns Empty.
  EXPECT_TRUE(engine.addCustomDictionary(Variant(u"MyWords.txt")).isEmpty());

  write("MyWords.txt", "apple");
  // Dated a minute ahead, the file is newer than TIMELOADED, so a different engine rebuilds it.
  // Bucket 122 is then reset to "<>" because "zebra" is gone.
  setModified("MyWords.txt", 1min);
  OrthexChecker other;
  other.DictionaryPath(Variant(folder()));
  EXPECT_TRUE(other.addCustomDictionary(Variant(u"mywords.txt")).isTrue());
  EXPECT_EQ(bucket(u"ORTHEX.APP_CUSTOM_MYWORDS.TXT.WORDS.122"), Words{u"<>"});
  // No array date exists under this name, so the method answers with the file's modification time,
  // converted from the file clock to system time.
  EXPECT_EQ(engine.getCustomDictionaryModifiedDate(Variant(u"mywords.txt")),
            Variant(Date(std::chrono::time_point_cast<Date::duration>(
                stdfs::file_time_type::clock::to_sys(stdfs::last_write_time(file("MyWords.txt")))))));
}

TEST_F(CustomFileTest, MissingFileRaises101AndLeavesTheBuildTimeAlone) {
  // TIMELOADED is unset on the first call, so the existence check is skipped and the build raises
  // 101. The catch then restores the Empty time, leaving no date that could hide the file later.
  const Error first = errorOf([&] { engine.addCustomDictionary(Variant(u"late.txt")); });
  EXPECT_EQ(first.number(), 101);
  EXPECT_EQ(first.source(), u"ASP Querymend");
  EXPECT_EQ(first.description(), u"Custom Dictionary  Does Not Exist: \r\n" + folder() + u"LATE.TXT");
  EXPECT_EQ(engine.arrDictionaryList, (Words{u"APP_CUSTOM_LATE.TXT"}));
  EXPECT_TRUE(load(u"ORTHEX.APP_CUSTOM_LATE.TXT.TIMELOADED").isEmpty());

  // The file appears later, carrying an older date (copied from elsewhere):
  // it is still read.
  write("late.txt", "kiwi");
  // Dated a year back, the file is older than any build time, but TIMELOADED is Empty after the
  // failed attempt, so the file is still read.
  setModified("late.txt", -24h * 365);
  EXPECT_TRUE(engine.addCustomDictionary(Variant(u"late.txt")).isTrue());
  EXPECT_EQ(bucket(u"ORTHEX.APP_CUSTOM_LATE.TXT.WORDS.107"), (Words{u"kiwi"}));

  // Once built, a vanished file is reported as missing too.
  stdfs::remove(file("late.txt"));
  // TIMELOADED is now set, so LoadDictArrayCustom's own existence check raises 101 with the same
  // resolved path.
  const Error later = errorOf([&] { engine.addCustomDictionary(Variant(u"late.txt")); });
  EXPECT_EQ(later.number(), 101);
  EXPECT_EQ(later.description(), first.description());
}

TEST_F(CustomFileTest, ListWithoutWordsNullsTheDictionaryAndIsRetried) {
  write("digits.txt", "apple");
  EXPECT_TRUE(engine.addCustomDictionary(Variant(u"digits.txt")).isTrue());
  // None of these lines holds a usable word, so storeBuiltDictionary publishes an empty snapshot
  // and nulls every property of the identifier, TIMELOADED included, yet the call still returns
  // true.
  write("digits.txt", "123\r\n   \r\n-");
  setModified("digits.txt", 1min);
  EXPECT_TRUE(engine.addCustomDictionary(Variant(u"digits.txt")).isTrue());
  EXPECT_TRUE(load(u"ORTHEX.APP_CUSTOM_DIGITS.TXT.TIMELOADED").isNull());
  EXPECT_TRUE(load(u"ORTHEX.APP_CUSTOM_DIGITS.TXT.WORDS.97").isNull());
  EXPECT_TRUE(load(u"ORTHEX.APP_CUSTOM_DIGITS.TXT.PHON.65").isNull());

  write("digits.txt", "avocado");
  // With TIMELOADED Null, isSet fails and the date comparison is skipped, so even an older file is
  // read.
  setModified("digits.txt", -1min);  // older than the failed build: still read
  EXPECT_TRUE(engine.addCustomDictionary(Variant(u"digits.txt")).isTrue());
  EXPECT_EQ(bucket(u"ORTHEX.APP_CUSTOM_DIGITS.TXT.WORDS.97"), (Words{u"avocado"}));
}

TEST_F(CustomFileTest, ArrayArgumentIsATypeMismatch) {
  // An array passed where a file name is expected raises kTypeMismatch.
  const Error e = errorOf([&] { engine.addCustomDictionary(Variant::fromStrings({u"a"})); });
  EXPECT_EQ(e.number(), kTypeMismatch);
}

using CustomArrayTest = DictionaryFolder;

TEST_F(CustomArrayTest, BuiltOnceUnlessOverwritten) {
  const Variant words = Variant::fromStrings({u"zebra", u"apple"});
  const Date before = std::chrono::system_clock::now();
  EXPECT_TRUE(engine.LoadDictArrayCustom_From_Array(u"t_x", words, false).isTrue());
  // An Empty overwrite flag does not count as true, and the date exists, so the call returns Empty
  // and the first build stays.
  EXPECT_TRUE(engine.LoadDictArrayCustom_From_Array(u"t_x", Variant::fromStrings({u"kiwi"}), Variant()).isEmpty());
  EXPECT_EQ(bucket(u"ORTHEX.APP_CUSTOM_ARRAY_T_X.WORDS.97"), (Words{u"apple"}));
  const Variant firstDate = engine.getCustomDictionaryModifiedDate(u"t_x");
  ASSERT_TRUE(firstDate.isDate());
  EXPECT_GE(firstDate.date(), before);

  // -1 counts as true and forces a rebuild: bucket 97 is reset and bucket 107 receives "kiwi".
  EXPECT_TRUE(engine.LoadDictArrayCustom_From_Array(u"t_x", Variant::fromStrings({u"kiwi"}), -1).isTrue());
  EXPECT_EQ(bucket(u"ORTHEX.APP_CUSTOM_ARRAY_T_X.WORDS.97"), Words{u"<>"});
  EXPECT_EQ(bucket(u"ORTHEX.APP_CUSTOM_ARRAY_T_X.WORDS.107"), (Words{u"kiwi"}));
  // The lookup trims and upper-cases " T_X ", so it reaches the same _MODIFIED_DATE property.
  EXPECT_GE(engine.getCustomDictionaryModifiedDate(u" T_X ").date(), firstDate.date());
  EXPECT_EQ(engine.arrDictionaryList, (Words{u"APP_CUSTOM_ARRAY_T_X"}));
}

TEST_F(CustomArrayTest, IdentifierIsUpperCasedButNotTrimmed) {
  // The array identifier is upper-cased but keeps its leading space. The date lookup below trims
  // to T_Y, misses the array and falls back to a file named T_Y in the folder.
  EXPECT_TRUE(engine.LoadDictArrayCustom_From_Array(u" t_y", Variant::fromStrings({u"kiwi"}), false).isTrue());
  EXPECT_EQ(engine.arrDictionaryList, (Words{u"APP_CUSTOM_ARRAY_ T_Y"}));
  EXPECT_TRUE(load(u"ORTHEX.APP_CUSTOM_ARRAY_ T_Y_MODIFIED_DATE").isDate());
  // The date lookup trims, misses the array and answers for a file instead.
  EXPECT_TRUE(engine.getCustomDictionaryModifiedDate(u" t_y").isNull());
  write("T_Y", "x");
  EXPECT_TRUE(engine.getCustomDictionaryModifiedDate(u" t_y").isDate());
}

TEST_F(CustomArrayTest, NothingToBuild) {
  // A blank identifier returns before anything is selected. A non-array list returns Empty after
  // the identifier is appended but before any build, so no date is stored.
  EXPECT_TRUE(engine.LoadDictArrayCustom_From_Array(u"  ", Variant::fromStrings({u"kiwi"}), true).isEmpty());
  EXPECT_TRUE(engine.arrDictionaryList.empty());
  EXPECT_TRUE(engine.LoadDictArrayCustom_From_Array(u"t_z", u"kiwi", true).isEmpty());
  EXPECT_EQ(engine.arrDictionaryList, (Words{u"APP_CUSTOM_ARRAY_T_Z"}));
  EXPECT_TRUE(load(u"ORTHEX.APP_CUSTOM_ARRAY_T_Z_MODIFIED_DATE").isEmpty());
  EXPECT_TRUE(engine.getCustomDictionaryModifiedDate(u"t_z").isNull());
}

TEST_F(CustomArrayTest, EmptyRebuildClearsOnlyItsOwnIdentifier) {
  EXPECT_TRUE(engine.LoadDictArrayCustom_From_Array(u"t_w", Variant::fromStrings({u"apple"}), false).isTrue());
  EXPECT_TRUE(engine.LoadDictArrayCustom_From_Array(u"t_wy", Variant::fromStrings({u"apple"}), false).isTrue());
  EXPECT_TRUE(engine.LoadDictArrayCustom_From_Array(u"t_w.x", Variant::fromStrings({u"apple"}), false).isTrue());

  // Only "42" yields no words, so clearDictionaryProperties nulls T_W's properties. ownSuffix
  // leaves T_WY untouched because its rest "Y.WORDS.97" matches no suffix, and T_W.X because
  // ".X.WORDS.97" matches none either.
  EXPECT_TRUE(engine.LoadDictArrayCustom_From_Array(u"t_w", Variant::fromStrings({u"42"}), true).isTrue());
  EXPECT_TRUE(load(u"ORTHEX.APP_CUSTOM_ARRAY_T_W.WORDS.97").isNull());
  EXPECT_TRUE(load(u"ORTHEX.APP_CUSTOM_ARRAY_T_W.PHON.65").isNull());
  EXPECT_TRUE(load(u"ORTHEX.APP_CUSTOM_ARRAY_T_W_MODIFIED_DATE").isNull());
  for (const std::u16string other : {u"T_WY", u"T_W.X"}) {
    EXPECT_EQ(bucket(u"ORTHEX.APP_CUSTOM_ARRAY_" + other + u".WORDS.97"), (Words{u"apple"})) << text::toUtf8(other);
    EXPECT_TRUE(load(u"ORTHEX.APP_CUSTOM_ARRAY_" + other + u"_MODIFIED_DATE").isDate());
  }
  // Not built, so the next request builds again even without overwrite.
  EXPECT_TRUE(engine.LoadDictArrayCustom_From_Array(u"t_w", Variant::fromStrings({u"apple"}), false).isTrue());
}

TEST_F(CustomArrayTest, RebuildDropsThisEnginesCachedBuckets) {
  EXPECT_TRUE(engine.LoadDictArrayCustom_From_Array(u"t_cache", Variant::fromStrings({u"apple"}), false).isTrue());
  const int position = engine.getDictionaryPosition(u"APP_CUSTOM_ARRAY_T_CACHE");
  ASSERT_EQ(position, 0);
  // Both caches are seeded as loaded at position 0, bucket 97. The rebuild must clear them through
  // forgetCachedBuckets, or they would keep serving the first build's words.
  for (auto* cache : {&engine.arrWordCache, &engine.arrPhoneticCache}) {
    if (cache->size() <= static_cast<std::size_t>(position)) cache->resize(position + 1);
    (*cache)[position][97] = BucketCell{true, load(u"ORTHEX.APP_CUSTOM_ARRAY_T_CACHE.WORDS.97").arrayPtr()};
  }
  EXPECT_TRUE(engine.LoadDictArrayCustom_From_Array(u"t_cache", Variant::fromStrings({u"avocado"}), true).isTrue());
  EXPECT_FALSE(engine.arrWordCache[position][97].loaded);
  EXPECT_FALSE(engine.arrPhoneticCache[position][97].loaded);
}

TEST_F(CustomArrayTest, ARequestReadsTheBuildItStartedWith) {
  // This engine reads the words of the first build; another request then
  // rebuilds the list. The phonetic bucket, read only afterwards, must come
  // from the same build as the words its references index.
  const Variant first = Variant::fromStrings({u"cab", u"cat"});
  const Variant second = Variant::fromStrings({u"cod", u"cog", u"cot", u"cub", u"cud", u"cut"});
  OrthexChecker reference;
  // The same first list under another identifier shows what Suggestions gives for "kat" on that
  // build alone.
  ASSERT_TRUE(reference.LoadDictArrayCustom_From_Array(u"t_snap_first", first, true).isTrue());
  const Words expected = reference.Suggestions(u"kat");
  ASSERT_FALSE(expected.empty());

  ASSERT_TRUE(engine.LoadDictArrayCustom_From_Array(u"t_snap", first, true).isTrue());
  // Reading the words fixes this engine on the first build. After writer replaces the list,
  // suggestions still match the reference and "cut" stays unknown.
  EXPECT_TRUE(engine.SpellCheck(u"cat"));
  OrthexChecker writer;
  ASSERT_TRUE(writer.LoadDictArrayCustom_From_Array(u"t_snap", second, true).isTrue());
  EXPECT_EQ(engine.Suggestions(u"kat"), expected);
  EXPECT_FALSE(engine.SpellCheck(u"cut"));

  // The next request sees the new build only.
  OrthexChecker next;
  // A fresh engine finds _MODIFIED_DATE set, so without overwrite it returns Empty and checks
  // words against the second build.
  EXPECT_TRUE(next.LoadDictArrayCustom_From_Array(u"t_snap", second, false).isEmpty());
  EXPECT_TRUE(next.SpellCheck(u"cut"));
  EXPECT_FALSE(next.SpellCheck(u"cat"));
}

TEST_F(CustomArrayTest, DateOfNeitherArrayNorFileIsNull) {
  EXPECT_TRUE(engine.getCustomDictionaryModifiedDate(u"t_nothing_here").isNull());
}

}  // namespace
}  // namespace qm::engine
