// The inside of Querymend, for the library's own code and the tools and tests
// that measure it (internal::Access reaches the engine). Not installed; the
// command, the service and callers outside the library use querymend.h or
// querymend_plain.h.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "component/querymend.h"
#include "document/orthex_document.h"
#include "engine/orthex_checker.h"

namespace qm {

struct Querymend::Impl {
  Variant selectLanguages(const Variant& strLanguageString);
  // mode "TOP" (any case) gives an array of alternatives, any other a string.
  Variant correctQuery(const Variant& strInput, std::u16string_view mode);
  std::u16string safeQuery(const Variant& strInput);
  // The walk itself lives in component/query_driver.h; this keeps the
  // component's own state (intMaxResults) in step with it.
  std::vector<std::vector<int>> rankCombinations(const std::vector<std::vector<std::u16string>>& alternatives,
                                                 Variant& limit);

  // Hands the query to the document; raises 110 when it is longer than the
  // limit (before it is cut) and 111 when the cut could not take all of it.
  void loadQuery(std::u16string_view input);
  // Starts one piece of suggestion work (a query, or one word's
  // suggestions): the limit as set, nothing spent yet.
  void startSuggestionWork();

  QueryLimits limits;
  bool binBestMode = false;
  Variant strLanguageSelection;
  Variant intMaxResults;
  std::unique_ptr<engine::OrthexChecker> objChecker;
  std::unique_ptr<document::OrthexDocument> objDocument;
};

namespace internal {

struct Access {
  static engine::OrthexChecker& engine(Querymend& q) { return *q.impl_->objChecker; }
  static bool bestMode(const Querymend& q) { return q.impl_->binBestMode; }
  // A component on `folder` with `languages` selected (as setLanguages takes
  // them) instead of every installed language: its creation fails only for a
  // language it selects.
  static std::unique_ptr<Querymend> create(const Variant& folder, const Variant& languages) {
    return std::unique_ptr<Querymend>(new Querymend(folder, languages));
  }
};

}  // namespace internal
}  // namespace qm
