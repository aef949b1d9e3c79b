// The C interface over the plain C++ one. Every entry point catches
// everything: no exception may unwind into a C caller's frames.
#include "bindings/c/querymend_c.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "component/querymend_plain.h"
#include "platform/error.h"

// The handle C callers hold as an opaque pointer: qm_create makes one with new around a plain
// corrector, and qm_destroy deletes it.
struct qm_querymend {
  qm::plain::Querymend corrector;
};

namespace {

using qm::kInternalError;
using qm::kInvalidArgument;
using qm::kObjectRequired;
using qm::kOutOfMemory;
// The library's source text (plain ASCII) as UTF-8.
const std::string kSource(std::begin(qm::kComponentSource), std::end(qm::kComponentSource) - 1);

// Copies text into a fixed field, cut before a UTF-8 character that would not
// fit whole, and always NUL-terminated.
template <std::size_t N>
void copyField(char (&field)[N], const std::string& text) {
  // The length is capped at N - 1 so the terminating NUL always fits.
  std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  // When the text was cut, back off continuation bytes (10xxxxxx) so no character is split. With N
  // = 128 and "é" (C3 A9) at bytes 126 and 127, n starts at 127, steps back to 126 on A9, and
  // stops on the lead byte C3, so 126 bytes are copied and the C3 is dropped.
  if (n < text.size()) {
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// The record is filled only when the caller passed one, but the number is returned either way, so
// a NULL error pointer still gets a status.
int fail(qm_error* error, int number, const std::string& source, const std::string& description) {
  if (error) {
    error->number = number;
    copyField(error->source, source);
    copyField(error->description, description);
  }
  return number;
}

// Runs one call, turning whatever it throws into a status and *error.
template <typename F>
int guarded(qm_error* error, F&& f) {
  // std::bad_alloc derives from std::exception, so its clause must come before the std::exception
  // one; otherwise memory failures would be reported as internal errors with what() as the text.
  try {
    f();
    return QM_OK;
  } catch (const qm::plain::Error& e) {
    return fail(error, e.number(), e.source(), e.description());
  } catch (const std::bad_alloc&) {
    return fail(error, kOutOfMemory, kSource, "Out of memory.");
  } catch (const std::exception& e) {
    return fail(error, kInternalError, kSource, e.what());
  } catch (...) {
    return fail(error, kInternalError, kSource, "Unknown failure.");
  }
}

// Argument checks throw rather than return, so they must run inside a guarded lambda, which turns
// the throw into a status and an error record.
[[noreturn]] void invalid(int number, const char* description) { throw qm::plain::Error(number, kSource, description); }

// A NULL handle raises kObjectRequired, which the header lists as 424.
qm::plain::Querymend& corrector(qm_querymend* q) {
  if (!q) invalid(kObjectRequired, "Object required: the handle is NULL.");
  return q->corrector;
}

// The view points at the caller's NUL-terminated text and is only used during the call. `what` is
// the complete error description for a NULL pointer.
std::string_view text(const char* s, const char* what) {
  if (!s) invalid(kInvalidArgument, what);
  return s;
}

template <typename T>
void requireOut(T* out) {
  if (!out) invalid(kInvalidArgument, "Invalid argument: the result pointer is NULL.");
}

// Uses malloc rather than new so that qm_free, which calls std::free, can release the result. The
// copy takes s.size() + 1 bytes so the NUL comes along.
char* newString(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (!p) throw std::bad_alloc();
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

// One allocation: the NULL-terminated pointer array, then the strings, so
// qm_free releases a list as it releases a string.
char** newList(const std::vector<std::string>& items) {
  // The size is the pointer array plus its NULL terminator, then each string with its NUL. For
  // {"ab", "c"} with 8-byte pointers: 3 * 8 + 3 + 2 = 29 bytes.
  std::size_t bytes = (items.size() + 1) * sizeof(char*);
  for (const auto& s : items) bytes += s.size() + 1;
  char** list = static_cast<char**>(std::malloc(bytes));
  if (!list) throw std::bad_alloc();
  // The strings start right after the last pointer slot.
  char* at = reinterpret_cast<char*>(list + items.size() + 1);
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::memcpy(at, items[i].c_str(), items[i].size() + 1);
    list[i] = at;
    at += items[i].size() + 1;
  }
  // An empty vector still yields a one-slot array holding only NULL, so callers always get a list
  // they can walk.
  list[items.size()] = nullptr;
  return list;
}

// items may be NULL only when count is 0. Each entry is checked before it is copied into an owned
// string.
std::vector<std::string> words(const char* const* items, std::size_t count) {
  if (count > 0 && !items) invalid(kInvalidArgument, "Invalid argument: the word list is NULL.");
  std::vector<std::string> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!items[i]) invalid(kInvalidArgument, "Invalid argument: a word of the list is NULL.");
    out.emplace_back(items[i]);
  }
  return out;
}

// *out is cleared outside guarded, because requireOut may throw before anything else runs. It is
// assigned only after newString returns, so any failure leaves it NULL.
int stringResult(qm_error* error, char** out, const auto& call) {
  if (out) *out = nullptr;
  return guarded(error, [&] {
    requireOut(out);
    *out = newString(call());
  });
}

// out is required but count is optional. count is written only after the list has been built, so a
// failure leaves it 0.
int listResult(qm_error* error, char*** out, std::size_t* count, const auto& call) {
  if (out) *out = nullptr;
  if (count) *count = 0;
  return guarded(error, [&] {
    requireOut(out);
    const std::vector<std::string> items = call();
    *out = newList(items);
    if (count) *count = items.size();
  });
}

}  // namespace

extern "C" {

// A string literal with static storage, which is why callers never free it.
const char* qm_version(void) { return QM_VERSION; }

// kSystem breaks to the shared return, which also catches any value the switch does not name.
int qm_error_kind(int number) {
  switch (qm::errorKind(number)) {
    case qm::ErrorKind::kCaller: return QM_ERROR_CALLER;
    case qm::ErrorKind::kMissing: return QM_ERROR_MISSING;
    case qm::ErrorKind::kSystem: break;
  }
  return QM_ERROR_SYSTEM;
}

// *out is assigned only after construction succeeds, so a folder that does not exist leaves it
// NULL. A NULL folder selects the default-constructed corrector.
int qm_create(const char* dictionary_folder, qm_querymend** out, qm_error* error) {
  if (out) *out = nullptr;
  return guarded(error, [&] {
    requireOut(out);
    *out = dictionary_folder ? new qm_querymend{qm::plain::Querymend(dictionary_folder)}
                             : new qm_querymend{qm::plain::Querymend()};
  });
}

// Deleting NULL does nothing, so NULL is accepted as the header promises.
void qm_destroy(qm_querymend* q) { delete q; }

// std::free(NULL) does nothing.
void qm_free(void* p) { std::free(p); }

int qm_correct(qm_querymend* q, const char* query, char** out, qm_error* error) {
  return stringResult(error, out,
                      [&] { return corrector(q).correct(text(query, "Invalid argument: the query is NULL.")); });
}

// max is passed to the corrector unchanged.
int qm_alternatives(qm_querymend* q, const char* query, int max, char*** out, size_t* count, qm_error* error) {
  return listResult(error, out, count, [&] {
    return corrector(q).alternatives(text(query, "Invalid argument: the query is NULL."), max);
  });
}

int qm_safe(qm_querymend* q, const char* query, char** out, qm_error* error) {
  return stringResult(error, out,
                      [&] { return corrector(q).safe(text(query, "Invalid argument: the query is NULL.")); });
}

// *correct is cleared first so that any failure leaves 0.
int qm_check(qm_querymend* q, const char* word, int* correct, qm_error* error) {
  if (correct) *correct = 0;
  return guarded(error, [&] {
    requireOut(correct);
    *correct = corrector(q).check(text(word, "Invalid argument: the word is NULL.")) ? 1 : 0;
  });
}

int qm_suggest(qm_querymend* q, const char* word, char*** out, size_t* count, qm_error* error) {
  return listResult(error, out, count,
                    [&] { return corrector(q).suggest(text(word, "Invalid argument: the word is NULL.")); });
}

int qm_languages(qm_querymend* q, char*** out, size_t* count, qm_error* error) {
  return listResult(error, out, count, [&] { return corrector(q).languages(); });
}

int qm_set_languages(qm_querymend* q, const char* languages, qm_error* error) {
  return guarded(error,
                 [&] { corrector(q).setLanguages(text(languages, "Invalid argument: the language list is NULL.")); });
}

int qm_set_mode(qm_querymend* q, const char* mode, qm_error* error) {
  return guarded(error, [&] { corrector(q).setMode(text(mode, "Invalid argument: the mode is NULL.")); });
}

int qm_add_custom_dictionary(qm_querymend* q, const char* file, qm_error* error) {
  return guarded(error,
                 [&] { corrector(q).addCustomDictionary(text(file, "Invalid argument: the file name is NULL.")); });
}

int qm_add_custom_words(qm_querymend* q, const char* id, const char* const* items, size_t count, int overwrite,
                        qm_error* error) {
  return guarded(error, [&] {
    // The handle is fetched in its own statement, so a NULL handle reports 424 before any argument
    // error. Within a single call, argument evaluation order is unspecified.
    qm::plain::Querymend& c = corrector(q);
    // Any non-zero overwrite counts as true.
    c.addCustomWords(text(id, "Invalid argument: the identifier is NULL."), words(items, count), overwrite != 0);
  });
}

int qm_set_banned_words(qm_querymend* q, const char* const* items, size_t count, qm_error* error) {
  return guarded(error, [&] {
    // As above, the handle is checked before the word list.
    qm::plain::Querymend& c = corrector(q);
    c.setBannedWords(words(items, count));
  });
}

}  // extern "C"
