// The cut of a prepared text into tokens, as free functions over strings so
// that tests and tools can call them without a document or an engine.
//
// A token is a maximal run of word characters (a word token) or of separator
// characters (a separator token), except that a URL beginning with "http:",
// "https:" or "ftp:" runs to the next blank, "<", ">" or U+0161; an HTML tag
// runs from "<" to ">" and takes the separators after it; a hyphen splits a
// word except inside an e-mail address; "." and "," between word characters
// stay inside the word; "://" never splits; and an apostrophe between letters
// stays inside a word unless the caller's question accepts the part up to and
// including the apostrophe as a word of its own.
//
// Joining the tokens gives back the text without its leading and trailing
// blanks, as long as the text is cut within kMaxPasses tokens; the rest of a
// longer text is dropped. The cost is linear in the part of the text that is
// cut, plus the cost of the apostrophe questions.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::document {

// The separator set: 43 characters followed by the two placeholders
// (U+009D for CR LF, U+008D for "|") and a blank. Order matters to
// isSeparator, which searches this string for a substring.
inline constexpr std::u16string_view kSeparators =
    u"|!\"<>()&,:;=?*\u00BF[]{}~\u201E\u2026\u201C\u201D\u2022\u2013\u2014 \u2122\u00A1\u00BA/\\\u00AE`"
    u"\u00B4\u2019'\u2018\u00AB\u00BB. \u009D\u008D ";

// The number of tokens cut from one text; the rest of the text is dropped.
inline constexpr int kMaxPasses = 15000;

// The apostrophe question is asked only about parts of at most this many
// characters. Without a bound, a word made of thousands of letter-apostrophe
// pairs would ask once per apostrophe about an ever longer part, quadratic in
// its length; no dictionary word with an apostrophe comes near this length.
inline constexpr std::size_t kMaxAskedPartLength = 64;

// Whether c belongs to the separator set (the hyphen, tab, and a lone CR or
// LF do not).
bool isSeparatorChar(char16_t c);

// Whether the whole of s reads as a number: [+-]?[0-9][0-9,]*(\.[0-9]*)? or
// [+-]?\.[0-9]+.
bool isNumericToken(std::u16string_view s);

// Whether s holds a "<", at least one character, and then a ">".
bool containsHtmlTag(std::u16string_view s);

// Asked with the start of a word token up to and including an apostrophe
// between two letters (look-alike apostrophes already straightened); true
// when that part is a word of its own, so the token ends after the apostrophe.
// It may throw; the cut then throws too. An empty question answers no.
using ApostropheQuestion = std::function<bool(std::u16string part)>;

std::vector<std::u16string> cutTokens(std::u16string_view text, const ApostropheQuestion& isWordOfItsOwn);

}  // namespace qm::document
