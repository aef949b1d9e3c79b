#include "engine/orthex_checker.h"

#include "platform/error.h"
#include "platform/text.h"

namespace qm::engine {

namespace {

// The caches are indexed by selection position and grow with the selection,
// so a custom dictionary appended past the fifteenth position still gets
// cache cells. A position the selection does not hold is a subscript error.
BucketRow& rowAt(std::vector<BucketRow>& cache, int position, std::size_t selectionSize) {
  if (position < 0 || static_cast<std::size_t>(position) >= selectionSize) {
    raise(kSubscriptOutOfRange, u"Dictionary position " + text::decimal(position) +
                                    u" is outside the selection of " +
                                    text::decimal(static_cast<long long>(selectionSize)) + u" dictionaries.");
  }
  if (cache.size() < selectionSize) cache.resize(selectionSize);
  return cache[static_cast<std::size_t>(position)];
}

}  // namespace

OrthexChecker::OrthexChecker() = default;
OrthexChecker::~OrthexChecker() = default;

BucketRow& OrthexChecker::wordRow(int position) {
  return rowAt(arrWordCache, position, arrDictionaryList.size());
}

BucketRow& OrthexChecker::phoneticRow(int position) {
  return rowAt(arrPhoneticCache, position, arrDictionaryList.size());
}

}  // namespace qm::engine
