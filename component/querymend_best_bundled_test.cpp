// The best mode with the bundled English dictionary, on what visitors type
// into a shop's or a documentation site's search box. A test program of its
// own: the store holds one "english" per process.
#include <gtest/gtest.h>

#include <string>

#include "component/querymend.h"
#include "platform/text.h"

namespace qm {
namespace {

std::string correct(Querymend& q, const std::string& query) {
  return q.getSuggestionString(Variant(text::fromUtf8(query))).toUtf8();
}

TEST(BestModeBundledTest, KeepsNamesAndFindsShortWords) {
  Querymend q(Variant(QM_SOURCE_DIR "Dictionaries/"));
  q.setMode(Variant(u"best"));
  const struct {
    const char* query;
    const char* corrected;
  } cases[] = {
      {"ASUS ROG laptop DIY kit SSD 1TB", ""},
      {"SKU list RTX 4090 WH-1000XM5 PDF to DOCX IKEA KALLAX", ""},
      {"thd cat", "the cat"},
      {"yvu are here", "you are here"},
      {"kubectl config set-context", ""},
      {"Teh qiuck borwn fox jumsp ovr kubectl", "The quick brown fox jumps over kubectl"},
  };
  for (const auto& c : cases) EXPECT_EQ(correct(q, c.query), c.corrected) << c.query;
  // "config" starts a frequent longer word: a short form, kept.
  const std::string nginx = correct(q, "nginx config");
  EXPECT_TRUE(nginx.empty() || nginx.ends_with(" config")) << nginx;
}

}  // namespace
}  // namespace qm
