/*
 * Rebuilds both lookup sets from the banned list, so words dropped from an earlier list stop
 * matching.
 */
#include "engine/check/banned_words.h"

#include "engine/check/candidate.h"
#include "platform/text.h"

namespace qm::engine {

void BannedWordSets::remember(const std::vector<std::u16string>& banned) {
  lowered.clear();
  unmarked.clear();
  for (const std::u16string& word : banned) {
    lowered.insert(text::toLower(word));
    // The mark is removed before lowering, because once lowered the capitalised kCustomMark would
    // no longer be found.
    unmarked.insert(text::toLower(text::replaceAll(word, kCustomMark, u"")));
  }
}

}  // namespace qm::engine
