// Runs N requests (create a component, correct one query, release it) after
// one warm-up request, so that an instruction counter can tell the cost of a
// request from the cost of loading the dictionaries: counting with N and with
// 0 requests and dividing the difference by N gives instructions per request.
// Unlike a timing, the count does not move with the machine's load, so two
// builds can be compared on a busy machine. bench/request_instructions.sh runs
// it under valgrind.
//
//   request_instructions DICTIONARY_FOLDER N [QUERY]
#include <cstdlib>
#include <iostream>
#include <string>

#include "component/querymend.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: request_instructions DICTIONARY_FOLDER N [QUERY]\n";
    return 2;
  }
  const qm::Variant folder{std::string(argv[1])};
  const int requests = std::atoi(argv[2]);
  const qm::Variant query{std::string(argc > 3 ? argv[3] : "teh black cat")};
  {
    qm::Querymend warm{folder};
    (void)warm.getSuggestionString(query);
  }
  for (int i = 0; i < requests; ++i) {
    qm::Querymend q{folder};
    (void)q.getSuggestionString(query);
  }
  return 0;
}
