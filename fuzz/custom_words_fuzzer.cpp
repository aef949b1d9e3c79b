// Custom word arrays and banned-word lists of any shape: strings, numbers,
// Booleans, dates, Empty, Null and nested arrays, as a page may hand them
// over, then the query calls against them.
//
// Input: values decoded by valueFrom below, then the query as UTF-8.
#include <chrono>
#include <cstdint>
#include <cstring>

#include "component/querymend.h"
#include "fuzz/fuzz_support.h"
#include "platform/error.h"
#include "platform/text.h"

namespace {

using namespace qm;

constexpr int kMostDepth = 3;
constexpr std::size_t kMostElements = 48;

Variant valueFrom(fuzz::ByteReader& in, int depth) {
  switch (in.byte() % 9) {
    case 0: return Variant();
    case 1: return Variant::null();
    case 2: {
      double d = 0;
      const std::string_view bytes = in.text(sizeof d);
      std::memcpy(&d, bytes.data(), bytes.size());
      return Variant(d);
    }
    case 3: return Variant(static_cast<int>(static_cast<std::int8_t>(in.byte())));
    case 4: return Variant(in.byte() % 2 == 0);
    case 5: return Variant(Date(std::chrono::seconds(in.twoBytes())));
    case 6: {
      if (depth >= kMostDepth) return Variant();
      Array array;
      const std::size_t n = in.byte() % kMostElements;
      for (std::size_t i = 0; i < n && !in.empty(); ++i) array.push_back(valueFrom(in, depth + 1));
      return Variant(std::move(array));
    }
    default: return Variant(text::fromUtf8(in.text(40)));
  }
}

// An array most of the time, since that is what the calls are about.
Variant listFrom(fuzz::ByteReader& in) {
  if (in.byte() % 8 == 0) return valueFrom(in, 0);
  Array array;
  const std::size_t n = in.byte() % kMostElements;
  for (std::size_t i = 0; i < n && !in.empty(); ++i) array.push_back(valueFrom(in, 1));
  return Variant(std::move(array));
}

// A few fixed identifiers, so the process-wide store holds a bounded number
// of custom dictionaries however long the run.
Variant identifierFrom(fuzz::ByteReader& in) {
  switch (in.byte() % 6) {
    case 0: return Variant(u"site");
    case 1: return Variant(u" Site ");
    case 2: return Variant(u"");
    case 3: return Variant();
    case 4: return Variant::null();
    default: return Variant(7);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader in(data, size);
  const Variant id = identifierFrom(in);
  const Variant words = listFrom(in);
  const Variant overwrite = valueFrom(in, kMostDepth);
  const Variant banned = listFrom(in);
  const Variant query(text::fromUtf8(in.remaining()));

  // An empty folder: the custom words are the only dictionary.
  Querymend component{Variant(fuzz::scratchFolder())};
  const auto attempt = [](auto&& call) {
    try {
      call();
    } catch (const Error&) {
      // Errors of the platform (type mismatch, invalid use of Null) and 102
      // for a non-array banned list are answers to bad input.
    }
  };
  attempt([&] { component.addCustomDictionaryFromArray(id, words, overwrite); });
  attempt([&] { component.setBannedWords(banned); });
  attempt([&] { component.getCustomDictionaryModifiedDate(id); });
  attempt([&] { component.getSuggestionString(query); });
  attempt([&] { component.getSuggestionArray(query, Variant(4)); });
  attempt([&] { component.getSafeQuery(query); });
  return 0;
}
