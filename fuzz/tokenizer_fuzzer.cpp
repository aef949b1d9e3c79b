// The tokenizer on arbitrary text: the cut loses nothing (the tokens joined
// give back the prepared text) and never yields an empty token.
#include <cstdint>

#include "document/orthex_document.h"
#include "engine/orthex_checker.h"
#include "fuzz/fuzz_support.h"
#include "platform/error.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qm;
  const std::u16string input = text::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));

  static engine::OrthexChecker engine;  // no dictionary: every apostrophe question is answered no
  document::OrthexDocument document;
  document.SpellEngine(&engine);
  try {
    document.Text(input);
  } catch (const Error&) {
    return 0;
  }
  std::u16string joined;
  for (const auto& token : document.arrTokens) {
    if (token.empty()) fuzz::invariantBroken("empty token");
    joined += token;
  }
  // The prepared text: entities decoded, line breaks and bars as their
  // placeholders, blanks trimmed from both ends.
  if (joined != text::trim(document::OrthexDocument::prepareText(input))) fuzz::invariantBroken("tokens lost text");
  if (document.Text() != document::OrthexDocument::restorePlaceholders(joined))
    fuzz::invariantBroken("Text() is not the tokens joined");
  document.Words();
  return 0;
}
