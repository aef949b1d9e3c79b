#include "platform/regex.h"

#include <gtest/gtest.h>

#include "platform/error.h"

namespace qm {
namespace {

const char16_t kEmail[] =
    u"^[a-zA-Z][\\w\\.-]*[a-zA-Z0-9]@[a-zA-Z0-9][\\w\\.-]*[a-zA-Z0-9]\\.[a-zA-Z][a-zA-Z\\.]*[a-zA-Z]$";
const char16_t kHtml[] = u"<(.|\\n)+?>";
const char16_t kNumeric[] = u"[0-9£$%]";

TEST(Regex, PatternsOfTheWordCheck) {
  struct Case {
    const char16_t* pattern;
    const char16_t* subject;
    bool match;
  };
  const Case cases[] = {
      {kNumeric, u"abc", false},
      {kNumeric, u"ab3", true},
      {kNumeric, u"£", true},
      {kNumeric, u"50%", true},
      {kNumeric, u"$", true},
      {kNumeric, u"€", false},
      {kHtml, u"<b>", true},
      {kHtml, u"x<a\nhref=y>z", true},  // the alternation lets a tag span lines
      {kHtml, u"<>", false},
      {kHtml, u"a < b", false},
      {kEmail, u"john.smith@example.com", true},
      {kEmail, u"j_s-1@mail.example.co.uk", true},
      {kEmail, u"a@b.cd", false},  // needs two characters before and after the @
      {kEmail, u"1john@example.com", false},
      {kEmail, u"john@example.c", false},
      {kEmail, u"john@example.com.", false},
      {kEmail, u"john@example.com\n", false},  // "$" only at the very end
      {kEmail, u"x john@example.com", false},
      {kEmail, u"jöhn@example.com", false},  // \w is ASCII only
      {u"abc", u"xxABCxx", false},  // case-sensitive
      {u"a.c", u"a\nc", false},     // "." does not match LF
      {u"a.c", u"a€c", true},       // "." is one character, not one byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Regex(c.pattern).test(c.subject), c.match) << "pattern " << int(c.pattern[0]) << ", case " << (&c - cases);
  }
}

TEST(Regex, InvalidPatternRaisesInvalidArgument) {
  for (const char16_t* bad : {u"(", u"[a-", u"a**", u"(?=x)", u"\\"}) {
    try {
      Regex r(bad);
      ADD_FAILURE() << "accepted a bad pattern";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kInvalidArgument);
    }
  }
}

TEST(Regex, AdversarialInputFinishes) {
  // Catastrophic for a backtracking engine; linear here.
  std::u16string subject(100000, u'a');
  EXPECT_FALSE(Regex(u"^(a+)+$").test(subject + u"!"));
  EXPECT_FALSE(Regex(kEmail).test(subject + u"@"));
  EXPECT_FALSE(Regex(kHtml).test(u"<" + std::u16string(100000, u'<')));
  subject[50000] = 0xD800;  // a lone surrogate is a character like any other
  EXPECT_TRUE(Regex(kHtml).test(u"<" + subject + u">"));
}

}  // namespace
}  // namespace qm
