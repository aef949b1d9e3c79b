#include "engine/check/candidate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace qm::engine {
namespace {

std::vector<std::u16string> marked(const std::vector<Candidate>& list) {
  std::vector<std::u16string> out;
  for (const auto& c : list) out.push_back(markedText(c));
  return out;
}

// The ranking's equal scores keep the order of the sorted list, so candidates
// must sort exactly as their marked texts did, including words that share a
// prefix with the mark or end where it begins.
TEST(Candidate, SortsAsItsMarkedText) {
  const std::vector<std::u16string> words = {u"cat", u"cat!", u"cat*", u"cat*CUSTOM", u"cat*D", u"cats",
                                             u"ca",  u"Cat",  u"cat ", u"",           u"*",     u"\u00e9t\u00e9"};
  std::vector<Candidate> list;
  for (const auto& w : words) {
    list.push_back({w, false});
    list.push_back({w, true});
  }
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::shuffle(list.begin(), list.end(), random);
    std::vector<std::u16string> expected = marked(list);
    std::stable_sort(expected.begin(), expected.end());
    sortCandidates(list);
    EXPECT_EQ(marked(list), expected);
  }
}

TEST(Candidate, RemovesDuplicatesAsTheWordListDoes) {
  std::vector<Candidate> list = {{u"", true},          {u"'twas", false}, {u"big cat ", false},
                                 {u"cat", false},      {u"cat", false},   {u"cat", true},
                                 {u"do{!0X}g", false}, {u"dog", true},    {u"dog", true}};
  removeDuplicateCandidates(list);
  EXPECT_EQ(list, (std::vector<Candidate>{{u"big cat", false}, {u"cat", false}, {u"cat", true}, {u"dog", true}}));
}

TEST(Candidate, MarkedTextRoundTrips) {
  EXPECT_EQ(markedText({u"kiwi", true}), u"kiwi*CUSTOM");
  EXPECT_EQ(fromMarkedText(u"kiwi*CUSTOM"), (Candidate{u"kiwi", true}));
  EXPECT_EQ(fromMarkedText(u"kiwi"), (Candidate{u"kiwi", false}));
}

}  // namespace
}  // namespace qm::engine
