/*
 * Exercises dictionary building and bucket storage end to end: word lists go in as arrays or
 * files, Build_dictionary returns the two-section text, and StoreDictionaryIndex cuts each section
 * into the 256 bucket properties that the helpers below read back from the shared store. The tests
 * check exact text for a small example, a table of cleaning rules, that every phonetic reference
 * resolves to a word with the entry's key, random lists against a simple model, file decoding and
 * sizes, error 101 for missing files, and path resolution. Tests that store use distinct key
 * prefixes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/orthex_checker.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qm::engine {
namespace {

namespace stdfs = std::filesystem;
using Words = std::vector<std::u16string>;

// The separator between the WORDS and PHON sections of a built text; every test that cuts a built
// text splits on it.
const std::u16string kSep = u"\r\n==========================================\r\n";
// In a reference, the first character names the WORDS bucket and the number is a position in it,
// so "a1" is "apply", the second word of the bucket holding "apple" and "apply", and
// "APL#A0|a0|a1" names Apple, apple and apply.
const std::u16string kExampleText =
    u"Apple\r\n+++++++++\r\napple\r\napply\r\n+++++++++\r\nbanana\r\nbandana" + kSep +
    u"APL#A0|a0|a1\r\n+++++++++\r\nBNN#b0\r\nBNTN#b1";

Variant wordArray(const Words& words) { return Variant::fromStrings(words); }

// A stored bucket as words, or {"<text>"} when the store holds a text
// (the reset value "") or {"<null>"} when it holds Null.
Words bucket(std::u16string_view key, int code) {
  // The key passed in already joins id and section, so this builds the same name as
  // bucketProperty.
  const Variant v = OrthexChecker::SharedProperyLoad(kGroup, u"ORTHEX." + std::u16string(key) + text::decimal(code));
  if (v.isNull()) return {u"<null>"};
  // The reset value "" shows as {"<>"}, which filledCodes treats as an empty bucket.
  if (!v.isArray()) return {u"<" + v.toText() + u">"};
  return v.toStrings();
}

// Codes 0..255 of one section whose bucket is not the reset value "".
std::vector<int> filledCodes(std::u16string_view key) {
  std::vector<int> codes;
  for (int n = 0; n < 256; ++n)
    if (bucket(key, n) != Words{u"<>"}) codes.push_back(n);
  return codes;
}

// Words section of a built text.
std::u16string wordsSection(const Variant& built) {
  const std::u16string& t = built.string();
  // A text without the separator has no PHON section; find gives npos, so the whole text is
  // returned.
  return t.substr(0, t.find(kSep));
}

class TempDir {
 public:
  TempDir() {
    // The seed and test name keep folders of different tests and runs apart; leftovers of an
    // earlier run are removed before creating it.
    path_ = stdfs::temp_directory_path() /
            ("qm_build_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(path_);
    stdfs::create_directories(path_);
  }
  ~TempDir() { stdfs::remove_all(path_); }
  // The trailing "/" matters because the folder is joined to file names without a separator.
  std::u16string folder() const { return text::fromUtf8(path_.string() + "/"); }
  void write(const std::string& name, const std::string& bytes) const {
    // Binary mode writes CR, LF and high bytes exactly as given.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  stdfs::path path_;
};

TEST(BuildDictionary, ExampleComesOutByteForByteFromArrayAndFile) {
  OrthexChecker engine;
  // " Apple" is trimmed, the second "apple" is a duplicate, and "" and "3com" are dropped, which
  // leaves the five words of kExampleText.
  const Variant fromArray = engine.Build_dictionary(
      wordArray({u"banana", u"apple", u" Apple", u"apply", u"apple", u"", u"3com", u"bandana"}), 500000, true);
  ASSERT_TRUE(fromArray.isString());
  EXPECT_EQ(fromArray.string(), kExampleText);

  engine.DictionaryPath(Variant(text::fromUtf8(QM_TEST_DATA_DIR "dictionaries/")));
  // The file must give the same text as the array, byte for byte.
  const Variant fromFile = engine.Build_dictionary(Variant(u"example.txt"), 500000, false);
  ASSERT_TRUE(fromFile.isString());
  EXPECT_EQ(fromFile.string(), kExampleText);
}

TEST(StoreDictionaryIndex, ExampleLandsInItsBucketsAndEverythingElseIsReset) {
  const std::u16string sectionsAt = kExampleText;
  const auto cut = sectionsAt.find(kSep);
  // The key carries the section, so the same id stores its two sections under different property
  // names.
  OrthexChecker::StoreDictionaryIndex(sectionsAt.substr(0, cut), u"T_EXAMPLE.WORDS.");
  OrthexChecker::StoreDictionaryIndex(sectionsAt.substr(cut + kSep.size()), u"T_EXAMPLE.PHON.");

  EXPECT_EQ(bucket(u"T_EXAMPLE.WORDS.", 65), (Words{u"Apple"}));
  EXPECT_EQ(bucket(u"T_EXAMPLE.WORDS.", 97), (Words{u"apple", u"apply"}));
  EXPECT_EQ(bucket(u"T_EXAMPLE.WORDS.", 98), (Words{u"banana", u"bandana"}));
  EXPECT_EQ(bucket(u"T_EXAMPLE.PHON.", 65), (Words{u"APL#A0|a0|a1"}));
  EXPECT_EQ(bucket(u"T_EXAMPLE.PHON.", 66), (Words{u"BNN#b0", u"BNTN#b1"}));
  // Only the codes shown in the example are filled; the other 253 of the WORDS section hold "".
  EXPECT_EQ(filledCodes(u"T_EXAMPLE.WORDS."), (std::vector<int>{65, 97, 98}));
  EXPECT_EQ(filledCodes(u"T_EXAMPLE.PHON."), (std::vector<int>{65, 66}));
}

TEST(StoreDictionaryIndex, RebuildLeavesNoBucketOfTheEarlierBuild) {
  OrthexChecker engine;
  // The second build omits banana; its bucket must go back to "" rather than keep the earlier
  // build's words.
  for (const Words& list : {Words{u"apple", u"banana", u"cherry"}, Words{u"apple", u"cherry"}}) {
    const std::u16string built = engine.Build_dictionary(wordArray(list), 500000, true).string();
    const auto cut = built.find(kSep);
    OrthexChecker::StoreDictionaryIndex(built.substr(0, cut), u"T_REBUILD.WORDS.");
    OrthexChecker::StoreDictionaryIndex(built.substr(cut + kSep.size()), u"T_REBUILD.PHON.");
  }
  EXPECT_EQ(bucket(u"T_REBUILD.WORDS.", 98), Words{u"<>"});
  EXPECT_EQ(filledCodes(u"T_REBUILD.WORDS."), (std::vector<int>{97, 99}));
  EXPECT_EQ(bucket(u"T_REBUILD.PHON.", 66), Words{u"<>"});  // banana's BNN
}

TEST(StoreDictionaryIndex, DamagedSectionsStayWithinTheirBuckets) {
  // Text without bucket separators is one bucket; an empty section or an empty
  // chunk only resets.
  OrthexChecker::StoreDictionaryIndex(u"zeta\r\nalpha", u"T_DAMAGED.WORDS.");
  EXPECT_EQ(bucket(u"T_DAMAGED.WORDS.", 122), (Words{u"zeta", u"alpha"}));
  // Every chunk here is empty once its leading CRLF is removed, so nothing is stored over the
  // reset values.
  OrthexChecker::StoreDictionaryIndex(u"\r\n+++++++++\r\n+++++++++", u"T_DAMAGED.WORDS.");
  EXPECT_TRUE(filledCodes(u"T_DAMAGED.WORDS.").empty());
  OrthexChecker::StoreDictionaryIndex(u"", u"T_DAMAGED.WORDS.");
  EXPECT_TRUE(filledCodes(u"T_DAMAGED.WORDS.").empty());
}

TEST(BuildDictionary, CleaningTable) {
  struct Case {
    const char* what;
    Words input;
    double maxSize;
    std::u16string words;  // expected WORDS section; "" for an Empty result
  };
  // Worked caps: maxSize 2 allows 3 lines, so "e", "d", "c" are read and sorted to c, d, e; 1.9
  // truncates to 1 and allows 2 lines, "b" and "a"; a cap of 1 reads only the two blank lines and
  // gives Empty; 0 means no cap.
  const std::vector<Case> cases = {
      {"reverse order is sorted before grouping", {u"zebra", u"apple"}, 500000, u"apple\r\n+++++++++\r\nzebra"},
      {"blanks around a word", {u" word", u"word ", u"word"}, 500000, u"word"},
      {"only blanks, digits and punctuation", {u"", u"   ", u"42", u"-x", u"'quote", u"@"}, 500000, u""},
      {"| is removed from a word", {u"a|b"}, 500000, u"ab"},
      {"a word beginning with | files where it belongs",
       {u"pear", u"plum", u"|pip"},
       500000,
       u"pear\r\npip\r\nplum"},
      {"a word made a duplicate by removing |", {u"pi|p", u"pip", u"|"}, 500000, u"pip"},
      {"case is kept", {u"apple", u"Apple"}, 500000, u"Apple\r\n+++++++++\r\napple"},
      {"only the first maxSize + 1 lines count", {u"e", u"d", u"c", u"b", u"a"}, 2, u"c\r\n+++++++++\r\nd\r\n+++++++++\r\ne"},
      {"blank lines count towards the cap", {u"", u"", u"x", u"y"}, 1, u""},
      {"a fractional cap takes its whole part", {u"b", u"a", u"c"}, 1.9, u"a\r\n+++++++++\r\nb"},
      {"a cap of 0 or less is no cap", {u"b", u"a"}, 0, u"a\r\n+++++++++\r\nb"},
      {"an element holding CRLF, or closing up to one, is read as its lines",
       {u"kiwi\r\nkale", u"\r\n+++++++++", u"fig\r|\nlime"},
       500000,
       u"fig\r\n+++++++++\r\nkale\r\nkiwi\r\n+++++++++\r\nlime"},
      {"the removal mark takes its word with it", {u"x{!0X}", u"xy"}, 500000, u"xy"},
  };
  OrthexChecker engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Variant built = engine.Build_dictionary(wordArray(c.input), c.maxSize, true);
    // An empty expectation stands for an Empty result: nothing usable was left after cleaning.
    if (c.words.empty()) {
      EXPECT_TRUE(built.isEmpty());
    } else {
      ASSERT_TRUE(built.isString());
      EXPECT_EQ(wordsSection(built), c.words);
    }
  }
}

TEST(BuildDictionary, ReferencesPointAtTheWordTheyName) {
  // Every reference of the PHON section, resolved through the WORDS section,
  // must give a word whose key is the entry's key; "|pip" once shifted the
  // positions of its bucket.
  OrthexChecker engine;
  // All ten words are distinct and usable once "|pip" loses its "|", so each gives exactly one
  // reference.
  const Words input = {u"pear", u"plum", u"|pip", u"Knight", u"night", u"knit", u"phone", u"fone", u"zzz", u"Ωmega"};
  const std::u16string built = engine.Build_dictionary(wordArray(input), 500000, true).string();
  const auto cut = built.find(kSep);
  OrthexChecker::StoreDictionaryIndex(built.substr(0, cut), u"T_REFS.WORDS.");
  OrthexChecker::StoreDictionaryIndex(built.substr(cut + kSep.size()), u"T_REFS.PHON.");
  std::size_t resolved = 0;
  for (int code : filledCodes(u"T_REFS.PHON.")) {
    for (const std::u16string& entry : bucket(u"T_REFS.PHON.", code)) {
      const auto hash = entry.find(u'#');
      ASSERT_NE(hash, std::u16string::npos) << text::toUtf8(entry);
      for (const std::u16string& ref : text::split(entry.substr(hash + 1), u"|")) {
        // The first character of the reference picks the WORDS bucket; the digits after it are the
        // position inside it.
        const Words words = bucket(u"T_REFS.WORDS.", OrthexChecker::FirstLetterCode(ref));
        const std::size_t position = std::stoul(text::toUtf8(ref.substr(1)));
        ASSERT_LT(position, words.size()) << text::toUtf8(ref);
        EXPECT_EQ(OrthexChecker::PhoneticKey(words[position]), entry.substr(0, hash)) << text::toUtf8(ref);
        ++resolved;
      }
    }
  }
  // Counting references, not entries, catches a word that got no reference or got two.
  EXPECT_EQ(resolved, input.size());
}

TEST(BuildDictionary, WordsWhoseCodesInterleaveStayInOneBucket) {
  // In binary order U+0100 < U+0160 < U+03A9, but U+0100 and U+03A9 both file
  // under "?" (63) while U+0160 has its own byte: the two 63 words must share
  // one bucket or the later would replace the earlier.
  OrthexChecker engine;
  // The input is in reverse order, so the test also needs sorting before grouping.
  const Variant built = engine.Build_dictionary(wordArray({u"Ωd", u"Šc", u"Āb"}), 500000, true);
  ASSERT_TRUE(built.isString());
  // Groups come out in ascending code, so the "?" group holding Āb and Ωd precedes the bucket of
  // Šc.
  EXPECT_EQ(wordsSection(built), u"Āb\r\nΩd\r\n+++++++++\r\nŠc");
  OrthexChecker::StoreDictionaryIndex(wordsSection(built), u"T_INTERLEAVE.WORDS.");
  EXPECT_EQ(bucket(u"T_INTERLEAVE.WORDS.", 63), (Words{u"Āb", u"Ωd"}));
  EXPECT_EQ(bucket(u"T_INTERLEAVE.WORDS.", OrthexChecker::FirstLetterCode(u"Šc")), (Words{u"Šc"}));
}

TEST(BuildDictionary, RandomListsAgreeWithASimpleModel) {
  // Lists of awkward characters (blanks, "|", CR, LF, letters outside the code
  // page, letters whose bucket code does not follow binary order) must give
  // exactly the cleaned set of words, each in its bucket, ascending, and a
  // phonetic index whose every reference names a word of its key.
  const std::u16string alphabet = u"abAB z|\r\n1é\u0160\u03A9\u0100";
  std::mt19937 random(20261212);
  OrthexChecker engine;
  for (int round = 0; round < 30; ++round) {
    Words input;
    std::set<std::u16string> expected;
    for (int i = 0; i < 200; ++i) {
      std::u16string raw;
      // Each raw entry holds 0 to 6 characters; an empty entry is a blank line.
      for (std::size_t n = random() % 7; n > 0; --n) raw += alphabet[random() % alphabet.size()];
      input.push_back(raw);
      // The model mirrors the cleaning rules: take out "|", cut at CRLF, trim, and keep a word
      // only if its first character is at least "A". A lone CR or LF stays inside the word.
      for (const std::u16string& line : text::split(text::replaceAll(raw, u"|", u""), u"\r\n")) {
        const std::u16string word = text::trim(line);
        if (!word.empty() && word[0] >= u'A') expected.insert(word);
      }
    }
    const Variant built = engine.Build_dictionary(wordArray(input), 500000, true);
    // A round can clean down to nothing; Build_dictionary must then return Empty.
    if (expected.empty()) {
      EXPECT_TRUE(built.isEmpty());
      continue;
    }
    const std::u16string& t = built.string();
    const auto cut = t.find(kSep);
    OrthexChecker::StoreDictionaryIndex(t.substr(0, cut), u"T_RANDOM.WORDS.");
    OrthexChecker::StoreDictionaryIndex(t.substr(cut + kSep.size()), u"T_RANDOM.PHON.");

    std::set<std::u16string> stored;
    for (int code : filledCodes(u"T_RANDOM.WORDS.")) {
      const Words words = bucket(u"T_RANDOM.WORDS.", code);
      for (std::size_t i = 0; i < words.size(); ++i) {
        // Each stored word must sit in the bucket of its own first-letter code.
        EXPECT_EQ(OrthexChecker::FirstLetterCode(words[i]), code);
        if (i > 0) {
          // Strictly ascending, so a duplicate in a bucket also fails here.
          EXPECT_LT(words[i - 1], words[i]);
        }
        stored.insert(words[i]);
      }
    }
    // The set comparison catches a lost word, an extra word and a word filed twice in different
    // buckets.
    ASSERT_EQ(stored, expected) << "round " << round;

    std::size_t references = 0;
    for (int code : filledCodes(u"T_RANDOM.PHON.")) {
      const Words entries = bucket(u"T_RANDOM.PHON.", code);
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
          EXPECT_LT(entries[i - 1], entries[i]);
        }
        const auto hash = entries[i].find(u'#');
        for (const std::u16string& ref : text::split(entries[i].substr(hash + 1), u"|")) {
          const Words words = bucket(u"T_RANDOM.WORDS.", OrthexChecker::FirstLetterCode(ref));
          const std::size_t position = std::stoul(text::toUtf8(ref.substr(1)));
          ASSERT_LT(position, words.size());
          EXPECT_EQ(OrthexChecker::PhoneticKey(words[position]), entries[i].substr(0, hash));
          ++references;
        }
      }
    }
    // Exactly one reference per distinct word: none missing, none repeated.
    EXPECT_EQ(references, expected.size());
  }
}

TEST(BuildDictionary, FileInputEdgeCases) {
  TempDir dir;
  OrthexChecker engine;
  engine.DictionaryPath(Variant(dir.folder()));

  // Files around the 64,000-byte read block come back whole.
  for (std::size_t size : {std::size_t{64000}, std::size_t{64001}, std::size_t{128001}}) {
    std::string bytes(size, 'a');
    bytes.back() = 'z';
    dir.write("block.txt", bytes);
    EXPECT_EQ(OrthexChecker::ReadTextFile(dir.folder() + u"block.txt"), text::fromUtf8(bytes)) << size;
  }

  // Bytes become characters through the code page, every one of them.
  std::string all;
  // Every byte value once, to check the code page mapping of all 256.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  dir.write("binary.txt", all);
  const std::u16string decoded = OrthexChecker::ReadTextFile(dir.folder() + u"binary.txt");
  ASSERT_EQ(decoded.size(), 256u);
  EXPECT_EQ(decoded[0x80], u'\u20AC');
  EXPECT_EQ(decoded[0x9D], u'\u009D');
  EXPECT_EQ(decoded[0xE9], u'é');
  // Starting with byte 0 the file holds no word; backwards its first line (up
  // to the LF, byte 10) is one, control characters and all, and the rest
  // starts below "A".
  EXPECT_TRUE(engine.Build_dictionary(Variant(u"binary.txt"), 500000, false).isEmpty());
  dir.write("binary.txt", std::string(all.rbegin(), all.rend()));
  const Variant binary = engine.Build_dictionary(Variant(u"binary.txt"), 500000, false);
  ASSERT_TRUE(binary.isString());
  // Reversed, the first line runs from byte 255 down to 11, which is 245 characters; taking out
  // "|" leaves 244, stored as one word.
  EXPECT_EQ(wordsSection(binary).size(), 244u);  // bytes 255 to 11, but "|"

  dir.write("empty.txt", "");
  EXPECT_TRUE(engine.Build_dictionary(Variant(u"empty.txt"), 500000, false).isEmpty());

  // A 10 MB single line is one word; building it must stay quick.
  dir.write("huge.txt", "W" + std::string(10'000'000, 'x'));
  const Variant huge = engine.Build_dictionary(Variant(u"huge.txt"), 500000, false);
  ASSERT_TRUE(huge.isString());
  // "W" plus ten million "x" come back as one word of 10,000,001 characters.
  EXPECT_EQ(wordsSection(huge).size(), 10'000'001u);
}

// The same list saved by a Windows editor (Windows-1252, CR LF) and by a Linux
// one (UTF-8, LF, perhaps with a byte order mark) gives the same words.
TEST(BuildDictionary, WordListFilesReadAsSavedOnWindowsOrLinux) {
  TempDir dir;
  OrthexChecker engine;
  engine.DictionaryPath(Variant(dir.folder()));
  const struct {
    std::string bytes;
    std::u16string words;
  } cases[] = {
      {"apple\nbanana\n", u"apple\r\n+++++++++\r\nbanana"},
      {"apple\r\nbanana\r\n", u"apple\r\n+++++++++\r\nbanana"},
      {"caf\xE9\r\nz\xE8" "bre\r\n\xC9t\xE9", u"café\r\n+++++++++\r\nzèbre\r\n+++++++++\r\nÉté"},
      {"caf\xC3\xA9\nz\xC3\xA8" "bre\n\xC3\x89t\xC3\xA9\n", u"café\r\n+++++++++\r\nzèbre\r\n+++++++++\r\nÉté"},
      {"\xEF\xBB\xBF" "caf\xC3\xA9\r\nz\xC3\xA8" "bre\r\n\xC3\x89t\xC3\xA9",
       u"café\r\n+++++++++\r\nzèbre\r\n+++++++++\r\nÉté"},
  };
  for (const auto& c : cases) {
    dir.write("list.txt", c.bytes);
    EXPECT_EQ(wordsSection(engine.Build_dictionary(Variant(u"list.txt"), 500000, false)), c.words) << c.bytes;
  }
}

TEST(BuildDictionary, MissingFileRaises101WithTheResolvedPath) {
  TempDir dir;
  OrthexChecker engine;
  engine.DictionaryPath(Variant(dir.folder()));
  // A folder that has a file's name must be rejected like a missing file.
  stdfs::create_directories(text::toUtf8(dir.folder()) + "folder.txt");
  dir.write(".hidden.txt", "word");
  for (const std::u16string name : {u"missing.txt", u"folder.txt", u".hidden.txt"}) {
    try {
      engine.Build_dictionary(Variant(name), 500000, false);
      ADD_FAILURE() << "no error for " << text::toUtf8(name);
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 101);
      EXPECT_EQ(e.source(), u"ASP Querymend");
      // The message ends with the resolved path, the folder followed by the name.
      EXPECT_EQ(e.description(), u"Custom Dictionary  Does Not Exist: \r\n" + dir.folder() + name);
    }
  }
}

TEST(BuildDictionary, ArrayElementsOfOtherKinds) {
  OrthexChecker engine;
  // Holes count as blank lines, scalars as their text.
  const Variant built = engine.Build_dictionary(Variant(Array{Variant(), Variant::null(), Variant(true), Variant(u"zoo")}),
                                                500000, true);
  // The Empty and Null holes become blank lines and are dropped; true becomes "True".
  EXPECT_EQ(wordsSection(built), u"True\r\n+++++++++\r\nzoo");
  // A nested array as an element raises, and so does a string given where an array is required.
  EXPECT_THROW(engine.Build_dictionary(Variant(Array{Variant(Array{Variant(u"x")})}), 500000, true), Error);
  EXPECT_THROW(engine.Build_dictionary(Variant(u"not an array"), 500000, true), Error);
}

TEST(RemoveDuplicateWords, KeepsOneOfEachUsableWordInOrder) {
  Words list = {u"", u" 1a", u"Apple", u"apple ", u" apple", u"apple", u"bee", u"{!0X}cat", u"cow"};
  OrthexChecker::RemoveDuplicateWords(list);
  // Unusable entries such as "", " 1a" and "{!0X}cat" go; trimmed variants of "apple" collapse
  // into one, with "Apple" kept apart.
  EXPECT_EQ(list, (Words{u"Apple", u"apple", u"bee", u"cow"}));
}

TEST(ResolveDictionaryPath, AbsolutePathsGivenAfterTheFolder) {
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"/srv/Dictionaries/words.txt", u"/srv/Dictionaries/words.txt"},
      {u"/srv/Dictionaries//home/me/words.txt", u"/home/me/words.txt"},
      {u"/srv/Dictionaries//a//b.txt", u"/b.txt"},
      {u"C:\\app\\Dictionaries\\D:\\lists\\my.txt", u"D:\\lists\\my.txt"},
      {u"/srv/Dictionaries/D:\\lists\\my.txt", u"/srv/Dictionaries/D:\\lists\\my.txt"},
      {u":\\:\\", u"\\:\\"},
      {u"//", u"/"},
      {u"", u""},
  };
  // ":\:\" shows the cut: the last ":\" is at index 2, so the result starts at index 1.
  for (const auto& [in, out] : cases) EXPECT_EQ(OrthexChecker::ResolveDictionaryPath(in), out) << text::toUtf8(in);
}

}  // namespace
}  // namespace qm::engine
