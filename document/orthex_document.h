// OrthexDocument: holds one text and cuts it into tokens (words, blanks,
// punctuation, line breaks, HTML tags). The cut is lossless: joining Tokens()
// gives back the prepared text (trimmed of blanks, HTML entities decoded).
// Used by one thread at a time. The only question it asks the engine is
// whether the part of a word up to an apostrophe is a word of its own.
//
// While a text is held, each CR LF stands as U+009D and each "|" as U+008D
// (the token list travels as one "|"-separated string). These two C1 control
// characters are therefore reserved: met in a text (or decoded from "&#157;"
// and "&#141;"), they are read as the line break and the bar they stand for,
// and come back from Text, Tokens and Words as CR LF and "|".
//
// Setting Text is all or nothing: when the cut fails (error 424, "object
// required", for an apostrophe between letters while no engine is set, or an
// error of the engine), the document keeps its previous text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/variant.h"

namespace qm::engine {
class OrthexChecker;
}

namespace qm::document {

class OrthexDocument {
 public:
  // Not owned; must outlive the document. A null engine is ignored.
  void SpellEngine(engine::OrthexChecker* engine) {
    if (engine != nullptr) objSpellEngine = engine;
  }
  void Text(std::u16string_view text);
  std::u16string Text() const;
  std::vector<std::u16string> Tokens() const;
  std::vector<std::u16string> Words() const;
  // True when the text held more tokens than one cut takes (kMaxPasses), so
  // that Tokens and Words miss its end.
  bool TextCutShort() const { return binTextCutShort; }

  // The pieces, exposed for tests and tools.
  static std::u16string prepareText(std::u16string_view text);
  static std::u16string decodeEntities(std::u16string_view text);
  std::vector<std::u16string> splitTokens(std::u16string_view text);
  void buildTokenTables(std::u16string_view text);
  static bool isSeparator(std::u16string_view s);
  static bool isHtmlTag(std::u16string_view s);
  static std::u16string restorePlaceholders(std::u16string_view s);

  std::vector<std::u16string> arrTokens;
  std::vector<bool> arrTokenIsNotWord;
  std::vector<int16_t> arrWordIndex;

 private:
  engine::OrthexChecker* objSpellEngine = nullptr;
  bool binTextCutShort = false;
};

}  // namespace qm::document
