// An Aspell speller opened for a comparison benchmark, closed when it goes out
// of scope. Only built where Aspell is installed (QM_HAVE_ASPELL).
#pragma once

#ifdef QM_HAVE_ASPELL
#include <aspell.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qm::bench {

struct AspellSpellerDeleter {
  void operator()(AspellSpeller* speller) const { delete_aspell_speller(speller); }
};
using AspellSpellerPtr = std::unique_ptr<AspellSpeller, AspellSpellerDeleter>;

// Opens a speller with the given configuration options ("lang", "en_US", ...);
// null, with *error set, when Aspell refuses.
inline AspellSpellerPtr openAspell(const std::vector<std::pair<const char*, const char*>>& options,
                                   std::string* error) {
  AspellConfig* config = new_aspell_config();
  for (const auto& [key, value] : options) aspell_config_replace(config, key, value);
  AspellCanHaveError* made = new_aspell_speller(config);
  delete_aspell_config(config);
  if (aspell_error_number(made) != 0) {
    *error = aspell_error_message(made);
    delete_aspell_can_have_error(made);
    return nullptr;
  }
  return AspellSpellerPtr(to_aspell_speller(made));
}

}  // namespace qm::bench
#endif
