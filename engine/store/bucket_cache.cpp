#include "engine/store/bucket_cache.h"

#include "platform/codepage.h"
#include "platform/text.h"

namespace qm::engine {

int bucketCode(std::u16string_view word) { return word.empty() ? 0 : codepage::toByte(word.front()); }

std::u16string dictionaryPropertyStem(std::u16string_view id) {
  std::u16string name = u"ORTHEX.";
  name.append(id);
  return name;
}

std::u16string dictionaryProperty(std::u16string_view id, std::u16string_view suffix) {
  std::u16string name = dictionaryPropertyStem(id);
  name.append(suffix);
  return name;
}

std::u16string bucketProperty(std::u16string_view id, std::u16string_view section, long long code) {
  std::u16string name = dictionaryProperty(id, section);
  name.append(text::decimal(code));
  return name;
}

}  // namespace qm::engine
