#include "server/word_alignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"

namespace qm::server {
namespace {

// Each change as "kind:text>replacement", the texts cut from both strings.
std::vector<std::string> describe(const std::string& query, const std::string& corrected) {
  const std::u16string q = text::fromUtf8(query);
  const std::u16string c = text::fromUtf8(corrected);
  std::vector<std::string> out;
  for (const auto& change : alignWords(q, c)) {
    out.push_back(std::string(kindName(change.kind)) + ":" +
                  text::toUtf8(q.substr(change.query.start, change.query.end - change.query.start)) + ">" +
                  text::toUtf8(c.substr(change.corrected.start, change.corrected.end - change.corrected.start)));
  }
  return out;
}

using Strings = std::vector<std::string>;

TEST(WordAlignmentTest, MarksWhatTheCorrectionDid) {
  struct Case {
    const char* query;
    const char* corrected;
    Strings expected;
  };
  const Case cases[] = {
      {"teh qiuck borwn fox", "the quick brown fox",
       {"replaced:teh>the", "replaced:qiuck>quick", "replaced:borwn>brown", "kept:fox>fox"}},
      // A misspelt word without suggestions is dropped; the blank before it stays.
      {"teh xqzv cat", "the  cat", {"replaced:teh>the", "dropped:xqzv>", "kept:cat>cat"}},
      {"teh xqzv", "the ", {"replaced:teh>the", "dropped:xqzv>"}},
      // A run-together word becomes two or three.
      {"inthe box", "in the box", {"replaced:inthe>in the", "kept:box>box"}},
      {"alot ofthe time", "a lot of the time", {"replaced:alot>a lot", "replaced:ofthe>of the", "kept:time>time"}},
      // Punctuation and spacing between words are not words.
      {"  teh, cat!", "the, cat!", {"replaced:teh>the", "kept:cat>cat"}},
      {"rock-n-roll", "rock-n-roll", {"kept:rock>rock", "kept:n>n", "kept:roll>roll"}},
      // An apostrophe between letters belongs to the word; a quote does not.
      {"dont 'go'", "don't 'go'", {"replaced:dont>don't", "kept:go>go"}},
      // A change of capitals alone is a replacement.
      {"Paris", "paris", {"replaced:Paris>paris"}},
      // Every word dropped, or nothing to align.
      {"xqzv zzqj", "", {"dropped:xqzv>", "dropped:zzqj>"}},
      {"", "", {}},
      {" , . ", "", {}},
      // Non-ASCII words, and an answer word no query word accounts for.
      {"caf\xC3\xA9 ni\xC3\xB1o", "caf\xC3\xA9 ni\xC3\xB1os", {"kept:caf\xC3\xA9>caf\xC3\xA9", "replaced:ni\xC3\xB1o>ni\xC3\xB1os"}},
      {"cat", "the black cat", {"replaced:cat>the black cat"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(c.query, c.corrected), c.expected) << c.query << " -> " << c.corrected;
  }
}

TEST(WordAlignmentTest, OffsetsCountUtf16CodeUnits) {
  // U+1F600 takes two UTF-16 code units; the word after it starts at 3.
  const std::u16string q = text::fromUtf8("\xF0\x9F\x98\x80 teh");
  const auto changes = alignWords(q, text::fromUtf8("\xF0\x9F\x98\x80 the"));
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1].query.start, 3u);
  EXPECT_EQ(changes[1].query.end, 6u);
  EXPECT_EQ(changes[1].corrected.start, 3u);
  EXPECT_EQ(changes[1].kind, WordChange::Kind::Replaced);
}

// Past the table's bound the greedy pass answers, still one change per word,
// spans in order and inside both strings.
TEST(WordAlignmentTest, LongInputsStayBoundedAndWellFormed) {
  std::string query;
  std::string corrected;
  for (int i = 0; i < 2000; ++i) {
    query += (i % 7 == 0 ? "teh " : i % 11 == 0 ? "xqzv " : "cat ");
    corrected += (i % 7 == 0 ? "the " : i % 11 == 0 ? "" : "cat ");
  }
  const std::u16string q = text::fromUtf8(query);
  const std::u16string c = text::fromUtf8(corrected);
  const auto changes = alignWords(q, c);
  ASSERT_EQ(changes.size(), 2000u);
  std::size_t lastQuery = 0;
  std::size_t lastCorrected = 0;
  for (const auto& change : changes) {
    EXPECT_GE(change.query.start, lastQuery);
    EXPECT_LE(change.query.end, q.size());
    EXPECT_GE(change.corrected.start, lastCorrected);
    EXPECT_LE(change.corrected.start, change.corrected.end);
    EXPECT_LE(change.corrected.end, c.size());
    lastQuery = change.query.end;
    lastCorrected = change.corrected.end;
  }
  EXPECT_EQ(changes[0].kind, WordChange::Kind::Replaced);
  EXPECT_EQ(changes[1].kind, WordChange::Kind::Kept);
}

}  // namespace
}  // namespace qm::server
