// Corrects one query with the installed dictionaries (C++17).
#include <querymend/querymend_plain.h>

#include <iostream>

int main() {
  try {
    qm::plain::Querymend q;
    std::cout << q.correct("teh qiuck borwn fox") << "\n";
  } catch (const qm::plain::Error& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
