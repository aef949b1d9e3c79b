#include <gtest/gtest.h>

#include <string>

#include "engine/phonetic/phonetic_key.h"
#include "platform/text.h"

namespace qm::engine {
namespace {

struct KeyCase {
  const char* word;  // UTF-8
  const char* key;
};

void expectKeys(std::initializer_list<KeyCase> cases) {
  for (const KeyCase& c : cases) {
    EXPECT_EQ(text::toUtf8(phonetic::key(text::fromUtf8(c.word))), c.key) << "word: " << c.word;
  }
}

TEST(PhoneticKey, ReferenceExamples) {
  expectKeys({
      {"KNIGHT", "NT"},   {"PHONE", "FN"},     {"SCHOOL", "SKL"},   {"THOMAS", "0MS"},   {"CHRIST", "KRST"},
      {"CHURCH", "XRX"},  {"XAVIER", "SFR"},   {"WHITE", "WT"},     {"BOMB", "BM"},      {"LAUGH", "LK"},
      {"JUDGE", "JJ"},    {"NATION", "NXN"},   {"SCIENCE", "SNS"},  {"CIAO", "X"},       {"YES", "AS"},
      {"FOX", "FKS"},     {"MUÑOZ", "MNS"},    {"STRASSE", "STRS"}, {"STRAßE", "STRS"},  {"GNOME", "NM"},
      {"ACCEPT", "AKSP"}, {"MCCALL", "MKKL"},  {"NEIGHBOR", "NR"},  {"SØREN", "SRN"},    {"1234", ""},
  });
}

TEST(PhoneticKey, LowerCaseAndPunctuationAreNormalisedAway) {
  expectKeys({{"knight", "NT"}, {"o'neil", "ANL"}, {"x-ray", "SR"}, {"", ""}, {"'-. ", ""}});
}

// The mark is one flag for the whole word: a silent G mutes every later B
// until another G clears it; a final MB sets it for its own B only.
TEST(PhoneticKey, SilentMarkSpansTheWord) {
  expectKeys({
      {"DOUGHBOY", "T"},     // GH before B is silent, so is the B
      {"EIGHTBGB", "ATKB"},  // the second G is not silent and clears the mark
      {"NUMBS", "NMBS"},     // MB that is not final writes B
      {"BOMB", "BM"},      // final MB
  });
}

TEST(PhoneticKey, ConsonantGroups) {
  expectKeys({
      // CIA writes X anywhere, CI and CE write S, SC before a front vowel is silent.
      {"SOCIAL", "SXL"}, {"CIAO", "X"}, {"CITY", "ST"}, {"SCENE", "SN"},
      // TIO, TIA, SIO, SIA write X, but not from the first letter.
      {"MANSION", "MNXN"}, {"ASIA", "AX"}, {"TIONA", "TN"}, {"SIOUX", "SKS"}, {"PATIO", "PX"},
      // TH, TCH, SH, PH.
      {"MATCH", "MX"}, {"SHOE", "X"}, {"GRAPH", "KRF"},
      // CC counts twice, other doubled letters once; CK writes one K.
      {"ACCA", "AKK"}, {"BUTTER", "BTR"}, {"BACK", "BK"},
      // Initial groups.
      {"PNEUMA", "NM"}, {"WRITE", "RT"}, {"KNEE", "N"}, {"AESOP", "ASP"},
      // W and Y write only before a vowel; an initial Y is a vowel.
      {"KAYAK", "KYK"}, {"YELLOW", "AL"}, {"WOW", "W"},
      // DGE, G before a front vowel, H after a consonant.
      {"EDGY", "AJ"}, {"GIN", "JN"}, {"AHEAD", "AHT"}, {"GHOST", "KST"},
  });
}

TEST(PhoneticKey, StopsAtFourCodes) {
  expectKeys({
      {"TEXTBOOK", "TKST"},
      {"BRONX", "BRNK"},  // X writes two codes; the fifth is cut
      {"ABCDEFGHIJKLMNOP", "ABKT"},
  });
}

TEST(PhoneticKey, AccentFolding) {
  expectKeys({
      {"ÇA", "A"},        // Ç is dropped
      {"GARÇON", "KRN"},
      {"ŽAK", "SK"},      {"žak", "SK"},  // small ž is upper-cased, then folded
      {"ØRN", "RN"},      {"ørn", "RN"},  // Ø stays and is dropped
      {"œuvre", "AFR"},   {"ñandu", "NNT"}, {"òbo", "AB"}, {"Þór", "0R"}, {"Æsir", "ASR"},
      {"Ýves", "AFS"},    {"ÿes", "AS"},
  });
}

TEST(PhoneticKey, LongWordsSpillPastTheInlineBuffer) {
  EXPECT_EQ(phonetic::key(std::u16string(100, u'a') + u"b"), u"AB");
  EXPECT_EQ(phonetic::key(u"PN" + std::u16string(100, u'A') + u"T"), u"NT");
  EXPECT_EQ(phonetic::key(u"WH" + std::u16string(200, u'E') + u"MB"), u"WM");
}

TEST(FoldAccents, MapsSetsAndLigatures) {
  EXPECT_EQ(phonetic::foldAccents(u"ŸÝýÿÀåÈëÌïÒÖóøÙü"), u"YYYYAAEEIIOOOOUU");
  EXPECT_EQ(phonetic::foldAccents(u"ŒœÆæßŠšŽÑñðÐÞþ"), u"OEOEAEAESSSHSHSNNTHTHTHTH");
  // Outside every set: small o grave, capital O stroke, small z caron, Ç.
  EXPECT_EQ(phonetic::foldAccents(u"òØžÇabc"), u"òØžÇabc");
}

TEST(SafeMid, ReadsInsideOnly) {
  struct Case {
    long start, length;
    std::u16string expected;
  };
  for (const Case& c : {Case{1, 1, u"a"}, Case{2, 2, u"bc"}, Case{3, 5, u"c"}, Case{0, 1, u""},
                        Case{-3, 2, u""}, Case{4, 1, u""}, Case{2, 0, u""}, Case{2, -1, u""}}) {
    EXPECT_EQ(phonetic::safeMid(u"abc", c.start, c.length), c.expected) << c.start << "," << c.length;
  }
}

TEST(ToCharArray, OneElementPerCharacter) {
  EXPECT_EQ(phonetic::toCharArray(u"aß"), (std::vector<std::u16string>{u"a", u"ß"}));
  EXPECT_TRUE(phonetic::toCharArray(u"").empty());
}

}  // namespace
}  // namespace qm::engine
