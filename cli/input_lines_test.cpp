#include "cli/input_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"

namespace qm::cli {
namespace {

// An escaped surrogate without its other half reads as U+FFFD, as an invalid
// UTF-8 byte does; pairs and escaped backslashes before a "u" are left alone.
TEST(DecodeJsonLine, LoneSurrogateEscapesReadAsReplacementCharacter) {
  const struct {
    const char* line;
    const char* text;
  } cases[] = {
      {R"("\ud800x teh")", "\xEF\xBF\xBDx teh"},
      {R"("teh \uDFFF")", "teh \xEF\xBF\xBD"},
      {R"("\ud800\ud800")", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {R"("\udc00\ud800")", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\\ud800")", "\\ud800"},
      {R"("\\\ud800")", "\\\xEF\xBF\xBD"},
      {"\"\xFF teh\"", "\xEF\xBF\xBD teh"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeJsonLine(c.line), c.text) << c.line;
}

TEST(DecodeJsonLine, AnythingButAStringIsError13) {
  for (const char* line : {"[1]", R"("\ud80")", R"("\u)", R"("x)", "", R"("\uZZZZ")"}) {
    try {
      decodeJsonLine(line);
      ADD_FAILURE() << line;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), 13) << line;
    }
  }
}

}  // namespace
}  // namespace qm::cli
