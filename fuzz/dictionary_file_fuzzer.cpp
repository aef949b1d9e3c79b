// An arbitrary ".dic" file, selected as a language and queried.
//
// Input: a query (a length byte, then up to 64 bytes of UTF-8), then the
// file's bytes. The store is emptied before each input, so the file is read
// afresh and nothing of an earlier input lingers.
#include <cstdint>
#include <fstream>

#include "component/querymend.h"
#include "component/querymend_internal.h"
#include "engine/orthex_checker.h"
#include "fuzz/fuzz_support.h"
#include "platform/error.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qm;
  fuzz::ByteReader in(data, size);
  const std::u16string query = text::fromUtf8(in.text(64));
  const std::string_view file = in.remaining();

  const std::string folder = fuzz::scratchFolder();
  {
    std::ofstream out(folder + "fuzz.dic", std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  // Every property name starts with the empty text: this nulls them all.
  engine::OrthexChecker::ClearApplicationVariablesBySuffix(u"");

  try {
    Querymend component{Variant(folder)};
    component.getSuggestionString(Variant(query));
    component.getSuggestionArray(Variant(query), Variant(5));
    component.getSafeQuery(Variant(query));
    auto& engine = internal::Access::engine(component);
    for (const auto& word : text::split(query, u" ")) {
      engine.SpellCheck(word);
      engine.Suggestions(word);
    }
  } catch (const Error&) {
    // A damaged file is an error the page sees, never a crash.
  }
  return 0;
}
