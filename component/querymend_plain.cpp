/*
 * Wraps the Variant-based qm::Querymend in a class of plain UTF-8 types and holds the component
 * behind a unique_ptr. Each public method converts its UTF-8 arguments to Variants of UTF-16 text
 * and reaches the component through live(), which refuses a moved-from object; it then converts
 * the Variant result back to std::string or std::vector. Every call runs inside translated(), so
 * whatever the component, the allocator or the standard library throws leaves as one plain::Error.
 * Error builds its what() text once, from the number, source and description it keeps.
 */
#include "component/querymend_plain.h"

#include <exception>
#include <new>
#include <utility>

#include "component/querymend.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qm::plain {

namespace {

// Errors raised in this file (out of memory, internal faults, a moved-from object) carry this
// source, so they read like those the component raises itself.
const std::string kSource = text::toUtf8(kComponentSource);

// For example, number 100, source "ASP Querymend" and description "Dictionary 'latin'…" give
// "error 100 (ASP Querymend): Dictionary 'latin'…".
std::string describe(int number, const std::string& source, const std::string& description) {
  return "error " + std::to_string(number) + " (" + source + "): " + description;
}

// Reserving first means the output vector is allocated once, whatever the number of words.
std::vector<std::string> toUtf8(const std::vector<std::u16string>& words) {
  std::vector<std::string> out;
  out.reserve(words.size());
  for (const auto& w : words) out.push_back(text::toUtf8(w));
  return out;
}

Variant toArray(const std::vector<std::string>& words) {
  Array a;
  a.reserve(words.size());
  for (const auto& w : words) a.emplace_back(text::fromUtf8(w));
  return Variant(std::move(a));
}

// Runs one call of the component, turning whatever it throws into Error.
template <typename F>
auto translated(F&& f) -> decltype(f()) {
  // The order of the handlers matters. plain::Error derives from std::runtime_error, so it must be
  // rethrown untouched before the std::exception handler could turn, say, live()'s error into an
  // internal one.
  try {
    return f();
  } catch (const plain::Error&) {
    throw;
  } catch (const qm::Error& e) {
    throw Error(e.number(), text::toUtf8(e.source()), text::toUtf8(e.description()));
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception, so it has to be caught first, or an allocation failure
    // would be reported as an internal error instead of as out of memory.
    throw Error(kOutOfMemory, kSource, "Out of memory.");
  } catch (const std::exception& e) {
    throw Error(kInternalError, kSource, e.what());
  }
}

// Moving leaves component_ null, and every method passes through here, so a moved-from object
// raises kObjectRequired instead of dereferencing null.
qm::Querymend& live(const std::unique_ptr<qm::Querymend>& component) {
  if (!component) throw Error(kObjectRequired, kSource, "Object required: the object was moved from.");
  return *component;
}

}  // namespace

// The base is built first, while source and description are still intact; only after that are they
// moved into the members, so what() gets the full text.
Error::Error(int number, std::string source, std::string description)
    : std::runtime_error(describe(number, source, description)),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

Error::~Error() = default;

// The cast maps the values one to one; the static_assert below checks that the two enumerations
// line up at kMissing and kSystem.
ErrorKind Error::kind() const noexcept { return static_cast<ErrorKind>(qm::errorKind(number_)); }
static_assert(static_cast<int>(ErrorKind::kMissing) == static_cast<int>(qm::ErrorKind::kMissing) &&
              static_cast<int>(ErrorKind::kSystem) == static_cast<int>(qm::ErrorKind::kSystem));

Querymend::Querymend() {
  // The component is created inside translated(), so a failing load, such as a missing folder,
  // surfaces as plain::Error.
  translated([&] { component_ = std::make_unique<qm::Querymend>(); });
}

Querymend::Querymend(std::string_view dictionaryFolder) {
  translated([&] { component_ = std::make_unique<qm::Querymend>(Variant(text::fromUtf8(dictionaryFolder))); });
}

Querymend::~Querymend() = default;
Querymend::Querymend(Querymend&&) noexcept = default;
Querymend& Querymend::operator=(Querymend&&) noexcept = default;

std::string Querymend::correct(std::string_view query) {
  return translated([&] { return live(component_).getSuggestionString(Variant(text::fromUtf8(query))).toUtf8(); });
}

std::vector<std::string> Querymend::alternatives(std::string_view query, int max) {
  return translated([&] {
    const Variant r = live(component_).getSuggestionArray(Variant(text::fromUtf8(query)), Variant(max));
    return toUtf8(r.toStrings());
  });
}

std::string Querymend::safe(std::string_view query) {
  return translated([&] { return live(component_).getSafeQuery(Variant(text::fromUtf8(query))).toUtf8(); });
}

bool Querymend::check(std::string_view word) {
  return translated([&] { return live(component_).checkWord(Variant(text::fromUtf8(word))).isTrue(); });
}

std::vector<std::string> Querymend::suggest(std::string_view word) {
  return translated([&] { return toUtf8(live(component_).getWordSuggestions(Variant(text::fromUtf8(word))).toStrings()); });
}

std::vector<std::string> Querymend::languages() {
  return translated([&] { return toUtf8(live(component_).getLanguagesAsArray().toStrings()); });
}

void Querymend::setMode(std::string_view mode) {
  translated([&] { live(component_).setMode(Variant(text::fromUtf8(mode))); });
}

// live() takes the unique_ptr by const reference and returns a non-const component, so this const
// method can call getMode.
std::string Querymend::mode() const {
  return translated([&] { return text::toUtf8(live(component_).getMode().toText()); });
}

void Querymend::setLanguages(std::string_view languages) {
  translated([&] { live(component_).setLanguages(Variant(text::fromUtf8(languages))); });
}

void Querymend::addCustomDictionary(std::string_view file) {
  translated([&] { live(component_).addCustomDictionary(Variant(text::fromUtf8(file))); });
}

void Querymend::addCustomWords(std::string_view id, const std::vector<std::string>& words, bool overwrite) {
  translated([&] {
    live(component_).addCustomDictionaryFromArray(Variant(text::fromUtf8(id)), toArray(words), Variant(overwrite));
  });
}

void Querymend::setBannedWords(const std::vector<std::string>& words) {
  translated([&] { live(component_).setBannedWords(toArray(words)); });
}

}  // namespace qm::plain
