// A failed allocation inside a call reaches the caller as the library's error
// 7 ("Out of memory"). This test binary replaces the global operator new so
// that, while armed, every allocation larger than a threshold fails.
// The replaced operators pair malloc with free by design; g++ cannot see that
// the replacements are used for every new and delete of the binary.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "component/querymend.h"
#include "platform/text.h"

namespace {

// Allocations above this many bytes fail; SIZE_MAX disarms.
std::size_t failAbove = static_cast<std::size_t>(-1);

}  // namespace

void* operator new(std::size_t size) {
  if (size > failAbove) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace qm {
namespace {

const std::string kFolder = QM_TEST_DATA_DIR "component/Dictionaries/";

// The number and description of the error `call` raised while allocations
// over `threshold` bytes fail; 0 when it raised none.
int errorWhileShort(std::size_t threshold, const std::function<void()>& call, std::u16string* description = nullptr) {
  failAbove = threshold;
  int number = 0;
  try {
    call();
  } catch (const Error& e) {
    number = e.number();
    if (description) *description = e.description();
  } catch (const std::bad_alloc&) {
    number = -1;
  }
  failAbove = static_cast<std::size_t>(-1);
  return number;
}

TEST(OutOfMemory, IsTheLibrarysErrorSeven) {
  Querymend q{Variant(text::fromUtf8(kFolder))};
  // A long query needs a buffer larger than the threshold at once.
  std::u16string query;
  for (int i = 0; i < 300; ++i) query += u"teh cta ";
  const Variant query1(query);
  const Variant max(1025);
  const struct {
    std::size_t threshold;
    std::function<void()> call;
  } cases[] = {
      {2048, [&] { q.getSuggestionString(query1); }},
      {2048, [&] { q.getSuggestionArray(query1, max); }},
      {2048, [&] { q.getSafeQuery(query1); }},
      {256, [&] { Querymend another{Variant(text::fromUtf8(kFolder))}; }},
  };
  for (const auto& c : cases) {
    std::u16string description;
    EXPECT_EQ(errorWhileShort(c.threshold, c.call, &description), 7);
    EXPECT_EQ(description, u"Out of memory");
  }
  // Once memory is back, the same component answers.
  EXPECT_EQ(q.getSuggestionString(Variant(u"teh cta")).toText(), u"the cat");
}

}  // namespace
}  // namespace qm
