// Helpers the component's tests share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/variant.h"

namespace qm::test_support {

// Runs `call` and returns the number of the qm::Error it raised (0 for none);
// `raised`, when given, receives the error.
inline int errorOf(const std::function<void()>& call, Error* raised = nullptr) {
  try {
    call();
  } catch (const Error& e) {
    if (raised) *raised = e;
    return e.number();
  }
  return 0;
}

// The elements of an array answer as UTF-8.
inline std::vector<std::string> utf8(const Variant& array) {
  std::vector<std::string> out;
  for (const auto& v : array.array()) out.push_back(v.toUtf8());
  return out;
}

}  // namespace qm::test_support
