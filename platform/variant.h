// The loosely typed value that crosses every public method and the shared store.
//
// A Variant is Empty (never set), Null (explicitly cleared), a Boolean, a
// Number (double), a Date, a String (UTF-16) or an Array of Variants.
// Arrays are immutable and shared: copying a Variant that holds an array copies
// one pointer, never the elements, so a value loaded from the shared store costs
// nothing and no reader can see it half-written. To "change" an array, build a
// new one (Array is a plain std::vector) and wrap it.
//
// Comparison rules: Empty equals "" and 0; Null equals nothing, not even Null.
// Boolean true is the number -1 where a number is expected.
//
// Thread safety: a Variant is a value; distinct Variants may be used from
// distinct threads freely, and the shared arrays they point to are never
// written after construction.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/export.h"

namespace qm {

using Date = std::chrono::system_clock::time_point;

class Variant;
using Array = std::vector<Variant>;
using ArrayPtr = std::shared_ptr<const Array>;

class QM_EXPORT Variant {
 public:
  enum class Kind { Empty, Null, Boolean, Number, Date, String, Array };

  Variant() = default;  // Empty
  Variant(bool b) : v_(b) {}
  Variant(int n) : v_(static_cast<double>(n)) {}
  Variant(long n) : v_(static_cast<double>(n)) {}
  Variant(long long n) : v_(static_cast<double>(n)) {}
  Variant(double d) : v_(d) {}
  Variant(Date d) : v_(d) {}
  Variant(std::u16string s) : v_(std::move(s)) {}
  Variant(std::u16string_view s) : v_(std::u16string(s)) {}
  Variant(const char16_t* s) : v_(std::u16string(s)) {}
  // UTF-8 text; invalid bytes become U+FFFD.
  Variant(const char* utf8);
  Variant(const std::string& utf8);
  Variant(Array a);
  Variant(ArrayPtr a);
  // An array of strings, the common case for word lists.
  static Variant fromStrings(const std::vector<std::u16string>& words);
  static Variant fromStrings(std::vector<std::u16string>&& words);
  static Variant null();

  Kind kind() const;
  bool isEmpty() const { return kind() == Kind::Empty; }
  bool isNull() const { return kind() == Kind::Null; }
  bool isBoolean() const { return kind() == Kind::Boolean; }
  bool isNumber() const { return kind() == Kind::Number; }
  bool isDate() const { return kind() == Kind::Date; }
  bool isString() const { return kind() == Kind::String; }
  bool isArray() const { return kind() == Kind::Array; }

  // True exactly for Boolean true and the number -1 (the setter rule of the
  // engine's options).
  bool isTrue() const;

  // Accessors for a known kind; calling one on another kind raises error 13.
  bool boolean() const;
  double number() const;
  Date date() const;
  const std::u16string& string() const;
  const Array& array() const;
  const ArrayPtr& arrayPtr() const;

  // Conversions as a scripting host makes them. toText: Empty -> "",
  // Boolean -> "True"/"False", Number -> shortest round-trip decimal
  // (integers without a fraction), Date -> ISO 8601, Null -> error 94,
  // Array -> error 13. toNumber: Empty -> 0, Boolean true -> -1, numeric
  // text -> its value, otherwise error 13.
  std::u16string toText() const;
  std::string toUtf8() const;  // toText() in UTF-8
  double toNumber() const;
  // The elements of an array as text (each through toText); error 13 if not an array.
  std::vector<std::u16string> toStrings() const;

  // Host comparison: Empty == "" and == 0, Null never equal, strings binary,
  // numbers numerically, a number and numeric text compare as numbers,
  // Booleans as -1/0. Arrays compare equal only when they are the same array
  // or hold equal elements.
  friend QM_EXPORT bool operator==(const Variant& a, const Variant& b);

 private:
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  std::variant<std::monostate, NullTag, bool, double, Date, std::u16string, ArrayPtr> v_;
};

}  // namespace qm
