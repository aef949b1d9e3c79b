#include "engine/store/word_sort.h"

#include <algorithm>

#include "platform/text.h"

namespace qm::engine {

void sortWords(std::vector<std::u16string>& list) { std::sort(list.begin(), list.end()); }

void removeDuplicateWords(std::vector<std::u16string>& list) {
  // An element that contains the removal mark goes with the marked ones, as
  // the list always did.
  std::vector<bool> marked(list.size(), false);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].find(u' ') != std::u16string::npos) list[i] = text::trim(list[i]);
    if (unusableWord(list[i]) || holdsRemovalMark(list[i])) marked[i] = true;
    if (i > 0 && list[i - 1] == list[i]) marked[i - 1] = true;
  }
  dropFlagged(list, marked);
}

}  // namespace qm::engine
