/*
 * Checks the rules of Variant: how values of different kinds compare, how arrays are shared, how
 * numbers turn into text and back, which conversions throw, and that typed accessors check the
 * kind. Each error check passes its code through errorOf, so it compares an Error's number with a
 * constant such as kTypeMismatch.
 */
#include "platform/variant.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/error.h"

namespace qm {
namespace {

// Returns the number of the Error that f throws, or 0 when f returns normally, so a check that
// expects an error fails if nothing is thrown; any other exception escapes and fails the test.
int errorOf(auto&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

TEST(Variant, HostComparisonRules) {
  const Variant empty, null = Variant::null();
  struct Case {
    Variant a, b;
    bool equal;
  };
  // Empty equals "", 0 and false. Null equals nothing, not even itself. True equals -1. A number
  // and a string compare as numbers after blanks are trimmed. Two strings compare as exact,
  // case-sensitive text. Doubles compare exactly, so 0.1 + 0.2 differs from 0.3.
  const Case cases[] = {
      {empty, empty, true},
      {empty, u"", true},
      {empty, 0, true},
      {empty, false, true},
      {empty, u"0", false},  // Empty against text is "", not 0
      {empty, u" ", false},
      {null, null, false},
      {null, empty, false},
      {null, u"", false},
      {null, 0, false},
      {true, -1, true},
      {true, 1, false},
      {false, 0, true},
      {true, true, true},
      {u"-1", true, true},
      {3, u"3", true},
      {3, u" 3.0 ", true},
      {3, u"three", false},
      {u"3", u"3.0", false},  // two strings compare as text
      {u"abc", u"abc", true},
      {u"abc", u"ABC", false},
      {0.1 + 0.2, 0.3, false},
      {2.5, 2.5, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.toUtf8() << " vs " << c.b.toUtf8();
    // Each case is also checked with its operands swapped, so the result must not depend on which
    // side holds which kind.
    EXPECT_EQ(c.b == c.a, c.equal) << "symmetry";
  }
}

TEST(Variant, ArraysAreSharedAndCompareByElements) {
  const Variant a = Variant::fromStrings({u"cat", u"dog"});
  const Variant copy = a;
  EXPECT_EQ(copy.arrayPtr(), a.arrayPtr());  // one pointer copied, no elements
  EXPECT_TRUE(copy == a);
  EXPECT_TRUE(a == Variant(Array{u"cat", u"dog"}));
  EXPECT_FALSE(a == Variant(Array{u"cat"}));
  EXPECT_FALSE(a == Variant(u"cat"));
  // Arrays compare element by element, so a Null element makes two otherwise identical arrays
  // unequal.
  EXPECT_FALSE(Variant(Array{Variant::null()}) == Variant(Array{Variant::null()}));
  EXPECT_EQ(a.toStrings(), (std::vector<std::u16string>{u"cat", u"dog"}));
  EXPECT_TRUE(Variant(ArrayPtr{}).array().empty());  // a null pointer is an empty array, never a crash
}

TEST(Variant, NumbersAsText) {
  struct Case {
    double n;
    const char16_t* text;
  };
  // Integers print plainly, -0.0 prints as "0", and at most 16 significant digits are kept. Plain
  // notation runs from 1e-5 up to just below 1e15; outside that range an exponent with a sign and
  // at least two digits is used.
  const Case cases[] = {
      {0, u"0"},           {-0.0, u"0"},        {97, u"97"},         {-3, u"-3"},
      {2.5, u"2.5"},       {0.1, u"0.1"},       {1.0 / 3, u"0.3333333333333333"},
      {0.0001, u"0.0001"}, {1e-5, u"0.00001"},  {1e-6, u"1E-06"},    {123456789012345, u"123456789012345"},
      {1e15, u"1E+15"},    {1.5e300, u"1.5E+300"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Variant(c.n).toText(), c.text) << c.n;
    // Each text must parse back to its number; -0.0 passes because it compares equal to the 0
    // parsed from "0".
    EXPECT_EQ(Variant(c.text).toNumber(), c.n) << "round trip of " << c.n;
  }
}

TEST(Variant, Conversions) {
  EXPECT_EQ(Variant().toText(), u"");
  EXPECT_EQ(Variant(true).toText(), u"True");
  EXPECT_EQ(Variant(false).toText(), u"False");
  EXPECT_EQ(Variant("caf\xC3\xA9").toText(), u"café");
  EXPECT_EQ(Variant("bad\xFF").toText(), u"bad\uFFFD");
  EXPECT_EQ(Variant(static_cast<const char*>(nullptr)).toText(), u"");
  EXPECT_EQ(Variant(Date{}).toText(), u"1970-01-01T00:00:00Z");
  EXPECT_EQ(Variant(Date{} + std::chrono::milliseconds(1500)).toText(), u"1970-01-01T00:00:01.5Z");
  EXPECT_EQ(Variant(Date{}).toNumber(), 25569);

  EXPECT_EQ(Variant().toNumber(), 0);
  EXPECT_EQ(Variant(true).toNumber(), -1);
  EXPECT_EQ(Variant(u"  -12.5e1 ").toNumber(), -125);
  EXPECT_EQ(Variant(u".5").toNumber(), 0.5);
  EXPECT_EQ(Variant(u"+7").toNumber(), 7);

  // Empty text, hex, inf and nan, a dangling exponent or sign, and an overflowing 1e999 all throw
  // kTypeMismatch instead of reading as 0.
  for (const char16_t* bad : {u"", u"abc", u"1x", u"inf", u"nan", u"0x10", u"1e", u"-", u".", u"1e999"})
    EXPECT_EQ(errorOf([&] { Variant(bad).toNumber(); }), kTypeMismatch) << Variant(bad).toUtf8();
  EXPECT_EQ(errorOf([] { Variant::null().toText(); }), kInvalidUseOfNull);
  EXPECT_EQ(errorOf([] { Variant::null().toNumber(); }), kInvalidUseOfNull);
  EXPECT_EQ(errorOf([] { Variant(Array{}).toText(); }), kTypeMismatch);
  EXPECT_EQ(errorOf([] { Variant(u"x").toStrings(); }), kTypeMismatch);
}

// Typed accessors never convert, so Variant(u"4").number() throws. isTrue holds only for true or
// -1.
TEST(Variant, AccessorsCheckTheKind) {
  EXPECT_EQ(Variant(u"x").string(), u"x");
  EXPECT_EQ(Variant(4).number(), 4);
  EXPECT_EQ(errorOf([] { Variant(4).string(); }), kTypeMismatch);
  EXPECT_EQ(errorOf([] { Variant(u"4").number(); }), kTypeMismatch);
  EXPECT_EQ(errorOf([] { Variant().array(); }), kTypeMismatch);
  EXPECT_EQ(errorOf([] { Variant(1).boolean(); }), kTypeMismatch);
  EXPECT_EQ(errorOf([] { Variant(1).date(); }), kTypeMismatch);

  EXPECT_TRUE(Variant(true).isTrue());
  EXPECT_TRUE(Variant(-1).isTrue());
  EXPECT_FALSE(Variant(1).isTrue());
  EXPECT_FALSE(Variant(u"True").isTrue());
  EXPECT_FALSE(Variant().isTrue());
  EXPECT_TRUE(Variant::null().isNull());
  EXPECT_TRUE(Variant().isEmpty());
}

}  // namespace
}  // namespace qm
