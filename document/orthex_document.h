// OrthexDocument: holds one text and cuts it into tokens (words, blanks,
// punctuation, line breaks, HTML tags). The cut is lossless: joining Tokens()
// gives back the prepared text (trimmed of blanks, HTML entities decoded).
// Used by one thread at a time. The only question it asks a spell engine is
// whether the part of a word up to an apostrophe is a word of its own; it
// asks it through an ApostropheQuestion (document/tokenizer.h), so the
// document knows no engine type.
//
// While a text is held, each CR LF stands as U+009D and each "|" as U+008D,
// one character each, so that a line break is one separator character to the
// cut and a bar is never mistaken for one. These two C1 control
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

#include <cstddef>
#include <utility>

#include "document/tokenizer.h"
#include "platform/variant.h"

namespace qm::document {

class OrthexDocument {
 public:
  // Not owned; must outlive the document. A null engine is ignored. Any
  // engine with the word check binSpellCheck(part, startOfSentence,
  // ignoreTrailingPunctuation, ignoreCaseMistakes) will do: the question asks
  // it with case mistakes ignored.
  template <class Engine>
  void SpellEngine(Engine* engine) {
    if (engine == nullptr) return;
    ApostropheAnswers(
        [engine](std::u16string part) { return engine->binSpellCheck(std::move(part), false, false, true); });
  }
  void SpellEngine(std::nullptr_t) {}
  // The question itself; an empty one is ignored.
  void ApostropheAnswers(ApostropheQuestion question) {
    if (question) objApostropheQuestion = std::move(question);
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
  ApostropheQuestion objApostropheQuestion;
  bool binTextCutShort = false;
};

}  // namespace qm::document
