// UTF-16 text helpers. Strings are std::u16string; lengths, positions and
// binary order count UTF-16 code units. Case mapping is the Unicode simple
// mapping of each code unit (one unit in, one out; U+00DF stays as it is).
// Trimming removes the blank U+0020 only. All functions are pure and thread-safe.
// Installed beside querymend.h: the Variants hold UTF-16, and programs that
// talk UTF-8 convert with these.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/export.h"

namespace qm::text {

QM_EXPORT char16_t toUpper(char16_t c);
QM_EXPORT char16_t toLower(char16_t c);
QM_EXPORT std::u16string toUpper(std::u16string_view s);
QM_EXPORT std::u16string toLower(std::u16string_view s);
// A character that has case: its upper- and lower-case forms differ.
QM_EXPORT bool isLetter(char16_t c);
// Equal once both are in upper case, unit by unit.
QM_EXPORT bool sameIgnoringCase(std::u16string_view a, std::u16string_view b);

QM_EXPORT std::u16string trim(std::u16string_view s);  // U+0020 only, both ends
QM_EXPORT std::u16string trimLeft(std::u16string_view s);
QM_EXPORT std::u16string trimRight(std::u16string_view s);

// UTF-8 in and out. Invalid UTF-8 decodes to U+FFFD (never an error); an
// unpaired surrogate encodes as U+FFFD.
QM_EXPORT std::u16string fromUtf8(std::string_view utf8);
QM_EXPORT std::string toUtf8(std::u16string_view s);
// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF): exactly when fromUtf8 replaces none of them.
QM_EXPORT bool isUtf8(std::string_view bytes);

// Every occurrence, left to right, non-overlapping. An empty `from` returns s.
QM_EXPORT std::u16string replaceAll(std::u16string_view s, std::u16string_view from, std::u16string_view to);

// Split at every occurrence of sep (sep non-empty). As a scripting host splits:
// the empty string gives NO elements; otherwise n separators give n+1 pieces,
// empty pieces kept.
QM_EXPORT std::vector<std::u16string> split(std::u16string_view s, std::u16string_view sep);
QM_EXPORT std::u16string join(const std::vector<std::u16string>& parts, std::u16string_view sep);

QM_EXPORT bool contains(std::u16string_view s, std::u16string_view part);
QM_EXPORT bool startsWith(std::u16string_view s, std::u16string_view prefix);
QM_EXPORT bool endsWith(std::u16string_view s, std::u16string_view suffix);

// Decimal text of an integer, no leading zeros ("97").
QM_EXPORT std::u16string decimal(long long n);

// Hashes a std::u16string and a view of one alike: an unordered container
// keyed by std::u16string with this hash and std::equal_to<> is searched with
// a view, without making a string of it.
struct Hash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view s) const noexcept { return std::hash<std::u16string_view>{}(s); }
};

}  // namespace qm::text
