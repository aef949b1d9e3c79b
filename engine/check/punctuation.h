// The punctuation the word check and the suggestions strip or split at.
//
// The two sets differ by the trade mark sign alone. A suggestion candidate is
// split at it ("Brand\u2122name" gives two words to look up), but the word
// check neither accepts a lone trade mark sign as punctuation nor strips it
// off a word's ends. Query tokens never hold the sign (the document cuts at
// it), so the difference shows only to callers of the single-word check; it
// is kept because stored behaviour of that check depends on it. Both sets end
// with the characters of the code page's bytes 157 and 141 (the document's
// placeholders for a line break and a bar).
#pragma once

#include <string_view>

namespace qm::engine {

// Accepted on their own and stripped from the ends of a word before its last
// lookups.
inline constexpr std::u16string_view kCheckPunctuation =
    u"!\"'(),-.:;=?\u00BF[]{}~\u201A\u201E\u2026\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u00A1\u00BA"
    u"\u009D\u008D";

// The check's set with the trade mark sign before the inverted exclamation
// mark: a suggestion candidate is split after each of these.
inline constexpr std::u16string_view kSplitPunctuation =
    u"!\"'(),-.:;=?\u00BF[]{}~\u201A\u201E\u2026\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u2122\u00A1\u00BA"
    u"\u009D\u008D";

}  // namespace qm::engine
