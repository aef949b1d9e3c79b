// Built as C++17 against the shared library (component/CMakeLists.txt): the
// header, the exported symbols and the exception type are seen as an outside
// caller sees them.
#include "component/querymend_plain.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using qm::plain::Error;
using qm::plain::Querymend;

// english.dic: black cat cut darn day heck mat on quota sat tea ten the;
// french.dic: chat le; banned.txt: darn heck.
const std::string kFolder = QM_TEST_DATA_DIR "component/Dictionaries/";

// Runs f, which must throw Error, and returns what it threw.
template <typename F>
Error thrown(F f) {
  try {
    f();
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "no qm::plain::Error thrown";
  return Error(0, "", "");
}

TEST(PlainQuerymend, AnswersAsTheClassDoes) {
  Querymend q(kFolder);
  EXPECT_EQ(q.correct("teh cat"), "the cat");
  EXPECT_EQ(q.correct("the cat"), "");
  EXPECT_EQ(q.alternatives("teh cat"), (Strings{"the cat", "ten cat", "tea cat"}));
  EXPECT_EQ(q.alternatives("teh cat", 1), (Strings{"the cat"}));
  EXPECT_EQ(q.safe("teh cat sat on teh mat"), "cat sat on mat");
  EXPECT_TRUE(q.check("cat"));
  EXPECT_FALSE(q.check("teh"));
  EXPECT_EQ(q.suggest("teh").at(0), "the");
  EXPECT_EQ(q.languages(), (Strings{"english", "french"}));

  q.addCustomWords("site", {"querymend"});
  EXPECT_TRUE(q.check("querymend"));
  q.setBannedWords({"cat"});
  EXPECT_EQ(q.safe("teh cat sat"), "sat");
  q.setLanguages("french");
  EXPECT_FALSE(q.check("the"));
}

TEST(PlainQuerymend, ErrorsCarryNumberSourceAndDescription) {
  Querymend q(kFolder);
  const Error e = thrown([&] { q.setLanguages("english,latin"); });
  EXPECT_EQ(e.number(), qm::plain::kNoSuchLanguage);
  EXPECT_EQ(e.source(), "ASP Querymend");
  EXPECT_NE(e.description().find("'latin'"), std::string::npos);
  EXPECT_EQ(std::string(e.what()).rfind("error 100 (ASP Querymend): Dictionary 'latin'", 0), 0u) << e.what();
  EXPECT_TRUE(q.check("cat"));  // english, before the failing name, stays selected

  EXPECT_EQ(thrown([] { Querymend missing(kFolder + "no-such-folder/"); }).number(), 76);
}

TEST(PlainQuerymend, MovesAndAMovedFromObjectThrows) {
  Querymend a(kFolder);
  Querymend b(std::move(a));
  EXPECT_EQ(b.correct("teh cat"), "the cat");
  EXPECT_EQ(thrown([&] { a.correct("teh cat"); }).number(), 424);  // NOLINT(bugprone-use-after-move)
  a = std::move(b);
  EXPECT_EQ(a.correct("teh cat"), "the cat");
}

TEST(PlainQuerymend, InvalidUtf8ReadsAsReplacementCharacters) {
  Querymend q(kFolder);
  const std::string replaced = "te\xef\xbf\xbd\xef\xbf\xbdh ca";  // U+FFFD twice, in UTF-8
  EXPECT_EQ(q.correct("te\xff\xfeh ca"), q.correct(replaced));
  EXPECT_EQ(q.safe("cat \xff"), q.safe("cat \xef\xbf\xbd"));
  EXPECT_EQ(q.suggest("t\xff" "e"), q.suggest("t\xef\xbf\xbd" "e"));
}

}  // namespace
