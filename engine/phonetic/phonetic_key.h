// The sound-alike key of a word: at most four codes, under which a
// dictionary files the words that sound alike. Pure functions of their text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::engine::phonetic {

std::u16string key(std::u16string_view word);
// The word with accented letters replaced by plain ones ("Æ" by "AE").
std::u16string foldAccents(std::u16string_view word);
// `length` characters from the 1-based `start`; "" for a read outside the text.
std::u16string safeMid(std::u16string_view text, long start, long length);
std::vector<std::u16string> toCharArray(std::u16string_view text);

}  // namespace qm::engine::phonetic
