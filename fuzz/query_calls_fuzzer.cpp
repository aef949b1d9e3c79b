// The three query calls on arbitrary text with the bundled dictionary: a
// fresh component per input (as a page request makes one), result limits
// from -5 to 5000.
//
// Input: two bytes for the limit, then the query as UTF-8 (invalid bytes
// read as U+FFFD, as at every outside boundary).
#include <algorithm>
#include <cstdint>

#include "component/querymend.h"
#include "fuzz/fuzz_support.h"
#include "platform/error.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qm;
  fuzz::ByteReader in(data, size);
  const long limit = static_cast<long>(in.twoBytes() % 5006) - 5;
  const Variant query(text::fromUtf8(in.remaining()));

  Querymend component{Variant(fuzz::bundledDictionaries())};
  try {
    const Variant corrected = component.getSuggestionString(query);
    if (!corrected.isString()) fuzz::invariantBroken("getSuggestionString gave no string");
  } catch (const Error&) {
  }
  try {
    const Variant alternatives = component.getSuggestionArray(query, Variant(limit));
    if (!alternatives.isArray()) fuzz::invariantBroken("getSuggestionArray gave no array");
    const auto most = static_cast<std::size_t>(std::clamp(limit, 1L, 1025L));
    if (alternatives.toStrings().size() > most) fuzz::invariantBroken("more alternatives than asked for");
  } catch (const Error&) {
  }
  try {
    const Variant safe = component.getSafeQuery(query);
    if (!safe.isString()) fuzz::invariantBroken("getSafeQuery gave no string");
  } catch (const Error&) {
  }
  return 0;
}
