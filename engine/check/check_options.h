// The options of the word check as one value. The engine's Boolean setters
// fill it field by field; a caller that checks under fixed options (the
// component, the command) hands the whole value over once per call instead.
#pragma once

namespace qm::engine {

struct CheckOptions {
  bool ignoreAllCaps = true;
  bool ignoreCaseMistakes = false;
  bool ignoreNumeric = true;
  bool ignoreHTML = true;
  bool ignoreEmailAddresses = true;
  bool ignoreWebAddresses = true;
  bool newLineNewSentence = true;

  // The options a query is checked and corrected under: words in capitals,
  // numbers, e-mail and web addresses pass, and a line break starts no
  // sentence. The HTML option is left as `base` has it.
  static constexpr CheckOptions forQueries(CheckOptions base, bool ignoreCaseMistakes) {
    base.ignoreCaseMistakes = ignoreCaseMistakes;
    base.ignoreAllCaps = true;
    base.ignoreNumeric = true;
    base.ignoreEmailAddresses = true;
    base.ignoreWebAddresses = true;
    base.newLineNewSentence = false;
    return base;
  }
};

}  // namespace qm::engine
