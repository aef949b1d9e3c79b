#include "platform/error.h"

#include "platform/text.h"

namespace qm {

Error::Error(int number, std::u16string source, std::u16string description)
    : std::runtime_error(text::toUtf8(description)),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

void raise(int number, std::u16string source, std::u16string description) {
  throw Error(number, std::move(source), std::move(description));
}

void raise(int number, std::u16string description) { throw Error(number, kPlatformSource, std::move(description)); }

}  // namespace qm
