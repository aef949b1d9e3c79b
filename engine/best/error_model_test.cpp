#include "engine/best/error_model.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::best {
namespace {

// The model's use is to order candidates, so the cases say which of two
// intended words a typo is closer to.
TEST(TypoCost, CommonMistakesCostLessThanOtherEdits) {
  const struct {
    const char16_t* typed;
    const char16_t* closer;
    const char16_t* farther;
  } cases[] = {
      {u"teh", u"the", u"ten"},                // swapped neighbours before a substitution
      {u"adress", u"address", u"dress"},       // a double typed once before a lost first letter
      {u"occured", u"occurred", u"occluded"},  // double typed once
      {u"seperate", u"separate", u"serrate"},  // one vowel for another
      {u"fonetic", u"phonetic", u"frenetic"},  // f for ph
      {u"qiuck", u"quick", u"quack"},          // swap before a vowel change plus more
      {u"dont", u"don't", u"dot"},             // a left-out apostrophe
      {u"hwllo", u"hello", u"hollo"},          // w is next to e on the keyboard, not to o
      {u"latter", u"latte", u"batter"},        // the first letter is rarely wrong
      {u"vatter", u"batter", u"vatted"},       // but a neighbouring key there is a common slip
  };
  for (const auto& c : cases) {
    EXPECT_LT(typoCost(c.typed, c.closer), typoCost(c.typed, c.farther))
        << std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
  }
}

TEST(TypoCost, EqualWordsCostNothingAndOverlongWordsAreOutOfReach) {
  EXPECT_EQ(typoCost(u"word", u"word"), 0);
  EXPECT_GT(typoCost(u"word", u"wore"), 0);
  EXPECT_EQ(typoCost(u"", u""), 0);
  EXPECT_GT(typoCost(u"", u"a"), 0);
  const std::u16string longWord(kMaxLength + 1, u'a');
  EXPECT_EQ(typoCost(longWord, longWord), 0);
  EXPECT_EQ(typoCost(longWord, longWord + u"b"), kTooFar);
  EXPECT_EQ(typoCost(longWord + u"b", u"a"), kTooFar);
}

TEST(TypoCost, ABoundStopsEarlyWithoutChangingCostsWithinIt) {
  for (const char16_t* intended : {u"the", u"then", u"tech", u"ethos", u"zyxwvuts"}) {
    const double full = typoCost(u"tehcnology", intended);
    const double bounded = typoCost(u"tehcnology", intended, {}, 2.0);
    if (full <= 2.0) {
      EXPECT_EQ(bounded, full);
    } else {
      EXPECT_GT(bounded, 2.0);
    }
  }
  EXPECT_EQ(typoCost(u"tehcnology", u"technology", {}, 2.0), typoCost(u"tehcnology", u"technology"));
}

TEST(TypoCost, OtherWeightsChangeTheOrder) {
  EditWeights w;
  w.transpose = 3.0;
  EXPECT_GT(typoCost(u"teh", u"the", w), typoCost(u"teh", u"ten", w));
}

}  // namespace
}  // namespace qm::best
