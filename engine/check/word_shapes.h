// The shapes of token the word check accepts without a dictionary (when its
// options say so): numbers, HTML, e-mail and web addresses. Each test scans
// the characters first and runs its regular expression only when a match is
// possible, since the check runs for every token of every query.
#pragma once

#include <string>
#include <string_view>

namespace qm::engine::shapes {

bool looksNumeric(std::u16string_view word);
bool looksLikeHTML(std::u16string_view word);
bool looksLikeEmail(std::u16string_view word);
bool looksLikeWebAddress(std::u16string_view word);
std::u16string capitaliseFirst(std::u16string_view word);

}  // namespace qm::engine::shapes
