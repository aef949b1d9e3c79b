/*
 * Implements Variant's conversions and comparison with the rules a scripting host applies.
 * Accessors for a known kind return the stored alternative or raise the type-mismatch error.
 * toText and toNumber dispatch on kind() and fall through to that same error for kinds they cannot
 * convert. Numbers print through formatNumber and dates through formatDate as UTC ISO 8601. Text
 * reads as a number only through parseNumber, which operator== also uses, so comparison and
 * conversion agree on what numeric text is.
 */
#include "platform/variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/error.h"
#include "platform/text.h"

namespace qm {

namespace {

// Marked [[noreturn]] so the accessors below may end with a call to it and no return statement.
[[noreturn]] void typeMismatch() { raise(kTypeMismatch, u"Type mismatch"); }

// Days between the host's day zero (1899-12-30) and the Unix epoch: dates
// read as numbers count days from there, as the host's dates do.
constexpr double kEpochOffsetDays = 25569.0;
constexpr double kSecondsPerDay = 86400.0;

// The time since the epoch as seconds in a double, divided by 86400: 129600 s after the epoch
// gives 25569 + 1.5 = 25570.5.
double dateToNumber(Date d) {
  const auto us = std::chrono::duration_cast<std::chrono::duration<double>>(d.time_since_epoch()).count();
  return kEpochOffsetDays + us / kSecondsPerDay;
}

// Shortest round-trip decimal, laid out as a host prints numbers: plain
// digits for magnitudes from 1e-5 up to 1e15, otherwise "d.dddE+XX".
std::string formatNumber(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
  if (d == 0) return "0";  // also -0
  char buf[64];
  // Scientific format with no precision gives the shortest digits that round-trip, e.g. 1234.5
  // gives 1.2345e+03.
  const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  // sci is "[-]d[.ddd]e[+-]XX"
  const bool negative = sci[0] == '-';
  if (negative) sci.erase(0, 1);
  const auto e = sci.find('e');
  const int exponent = std::atoi(sci.c_str() + e + 1);
  std::string digits;
  for (std::size_t i = 0; i < e; ++i)
    if (sci[i] != '.') digits.push_back(sci[i]);
  std::string out = negative ? "-" : "";
  // The digits without the point and the exponent choose the layout. 1.2345e+03 gives digits 12345
  // and exponent 3, so four integer digits and 1234.5. 1e+15 becomes 1E+15, and 1.5e-03 becomes
  // 0.0015.
  if (exponent >= 15 || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int a = std::abs(exponent);
    if (a < 10) out += '0';
    out += std::to_string(a);
  } else if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    const auto intDigits = static_cast<std::size_t>(exponent) + 1;
    // Fewer digits than integer places pad with zeros: 1.2e+04 gives 12 plus three zeros, 12000.
    if (digits.size() <= intDigits) {
      out += digits;
      out.append(intDigits - digits.size(), '0');
    } else {
      out.append(digits, 0, intDigits);
      out += '.';
      out.append(digits, intDigits);
    }
  }
  return out;
}

std::string formatDate(Date d) {
  using namespace std::chrono;
  // floor rather than truncation, so a time before the epoch falls in the previous day and rest
  // stays within one day.
  const auto days = floor<std::chrono::days>(d);
  const year_month_day ymd{days};
  const auto rest = d - days;
  const auto h = duration_cast<hours>(rest);
  const auto m = duration_cast<minutes>(rest - h);
  const auto s = duration_cast<seconds>(rest - h - m);
  const auto frac = duration_cast<nanoseconds>(rest - h - m - s).count();
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(h.count()),
                static_cast<int>(m.count()), static_cast<int>(s.count()));
  std::string out = buf;
  // Nanoseconds are printed with nine digits and trailing zeros dropped: a quarter second gives
  // .250000000, then .25.
  if (frac > 0) {
    std::snprintf(buf, sizeof buf, ".%09lld", static_cast<long long>(frac));
    std::string f = buf;
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  out += 'Z';
  return out;
}

// Numeric text as a host reads it: blanks around, an optional sign, digits
// with at most one point, an optional exponent. Nothing else (no "inf", no
// hex), so ordinary words never read as numbers.
bool parseNumber(std::u16string_view text, double& out) {
  std::size_t b = 0, e = text.size();
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  if (b == e || e - b > 400) return false;
  std::string ascii;
  ascii.reserve(e - b);
  for (std::size_t i = b; i < e; ++i) {
    const char16_t c = text[i];
    // Any non-ASCII unit, such as a full-width digit, ends the parse, so the ASCII copy maps one
    // unit to one char.
    if (c > 0x7F) return false;
    ascii.push_back(static_cast<char>(c));
  }
  std::size_t i = 0;
  bool negative = false;
  // The sign is stripped here and applied after from_chars, since from_chars refuses a leading
  // plus.
  if (ascii[i] == '+' || ascii[i] == '-') negative = ascii[i++] == '-';
  std::size_t mantissaDigits = 0;
  const std::size_t start = i;
  while (i < ascii.size() && ascii[i] >= '0' && ascii[i] <= '9') ++i, ++mantissaDigits;
  if (i < ascii.size() && ascii[i] == '.') {
    ++i;
    while (i < ascii.size() && ascii[i] >= '0' && ascii[i] <= '9') ++i, ++mantissaDigits;
  }
  // A lone point or sign has no digits and is rejected; ".5" and "5." pass because digits on
  // either side of the point count.
  if (mantissaDigits == 0) return false;
  if (i < ascii.size() && (ascii[i] == 'e' || ascii[i] == 'E')) {
    ++i;
    if (i < ascii.size() && (ascii[i] == '+' || ascii[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < ascii.size() && ascii[i] >= '0' && ascii[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != ascii.size()) return false;
  double value = 0;
  const char* first = ascii.data() + start;
  const char* last = ascii.data() + ascii.size();
  const auto res = std::from_chars(first, last, value);
  // Out of range ("1e999") is an overflow to the host, not a number.
  if (res.ec != std::errc() || res.ptr != last) return false;
  out = negative ? -value : value;
  return true;
}

}  // namespace

Variant::Variant(const char* utf8) : v_(text::fromUtf8(utf8 ? std::string_view(utf8) : std::string_view())) {}
Variant::Variant(const std::string& utf8) : v_(text::fromUtf8(utf8)) {}
Variant::Variant(Array a) : v_(std::make_shared<const Array>(std::move(a))) {}
// A null ArrayPtr becomes a new empty array, so an Array variant never holds a null pointer and
// array() can dereference it.
Variant::Variant(ArrayPtr a) : v_(a ? std::move(a) : std::make_shared<const Array>()) {}

Variant Variant::fromStrings(const std::vector<std::u16string>& words) {
  Array a;
  a.reserve(words.size());
  for (const auto& w : words) a.emplace_back(w);
  return Variant(std::move(a));
}

Variant Variant::fromStrings(std::vector<std::u16string>&& words) {
  Array a;
  a.reserve(words.size());
  for (auto& w : words) a.emplace_back(std::move(w));
  return Variant(std::move(a));
}

Variant Variant::null() {
  Variant v;
  v.v_ = NullTag{};
  return v;
}

// Relies on Kind listing its members in the same order as the alternatives of v_, from monostate
// as Empty to ArrayPtr as Array.
Variant::Kind Variant::kind() const { return static_cast<Kind>(v_.index()); }

bool Variant::isTrue() const {
  if (const bool* b = std::get_if<bool>(&v_)) return *b;
  // A number counts as true only when exactly -1, the value Boolean true converts to; 1 is not
  // true.
  if (const double* d = std::get_if<double>(&v_)) return *d == -1.0;
  return false;
}

bool Variant::boolean() const {
  if (const bool* b = std::get_if<bool>(&v_)) return *b;
  typeMismatch();
}

double Variant::number() const {
  if (const double* d = std::get_if<double>(&v_)) return *d;
  typeMismatch();
}

Date Variant::date() const {
  if (const Date* d = std::get_if<Date>(&v_)) return *d;
  typeMismatch();
}

const std::u16string& Variant::string() const {
  if (const auto* s = std::get_if<std::u16string>(&v_)) return *s;
  typeMismatch();
}

const Array& Variant::array() const { return *arrayPtr(); }

const ArrayPtr& Variant::arrayPtr() const {
  if (const auto* a = std::get_if<ArrayPtr>(&v_)) return *a;
  typeMismatch();
}

std::u16string Variant::toText() const {
  switch (kind()) {
    case Kind::Empty: return {};
    case Kind::Null: raise(kInvalidUseOfNull, u"Invalid use of Null");
    case Kind::Boolean: return std::get<bool>(v_) ? u"True" : u"False";
    case Kind::Number: return text::fromUtf8(formatNumber(std::get<double>(v_)));
    case Kind::Date: return text::fromUtf8(formatDate(std::get<Date>(v_)));
    case Kind::String: return std::get<std::u16string>(v_);
    case Kind::Array: break;
  }
  typeMismatch();
}

std::string Variant::toUtf8() const { return text::toUtf8(toText()); }

double Variant::toNumber() const {
  switch (kind()) {
    case Kind::Empty: return 0;
    case Kind::Null: raise(kInvalidUseOfNull, u"Invalid use of Null");
    case Kind::Boolean: return std::get<bool>(v_) ? -1 : 0;
    case Kind::Number: return std::get<double>(v_);
    case Kind::Date: return dateToNumber(std::get<Date>(v_));
    case Kind::String: {
      double d = 0;
      // Text that does not wholly read as a number, such as "12abc", breaks out to the type
      // mismatch.
      if (parseNumber(std::get<std::u16string>(v_), d)) return d;
      break;
    }
    case Kind::Array: break;
  }
  typeMismatch();
}

std::vector<std::u16string> Variant::toStrings() const {
  const Array& a = array();
  std::vector<std::u16string> out;
  out.reserve(a.size());
  // Each element goes through toText, so a Null element raises error 94 and a nested array raises
  // error 13 partway through, with nothing returned.
  for (const Variant& v : a) out.push_back(v.toText());
  return out;
}

bool operator==(const Variant& a, const Variant& b) {
  using K = Variant::Kind;
  const K ka = a.kind(), kb = b.kind();
  // Null is checked first so that even Null == Null is false, before the array and Empty rules
  // could match it.
  if (ka == K::Null || kb == K::Null) return false;
  if (ka == K::Array || kb == K::Array) {
    if (ka != kb) return false;
    const ArrayPtr& pa = a.arrayPtr();
    const ArrayPtr& pb = b.arrayPtr();
    // One shared array is equal without looking at elements; otherwise elements compare pairwise
    // by these same rules, so an array holding Null never equals a separate copy.
    if (pa == pb) return true;
    if (pa->size() != pb->size()) return false;
    for (std::size_t i = 0; i < pa->size(); ++i)
      if (!((*pa)[i] == (*pb)[i])) return false;
    return true;
  }
  if (ka == K::Empty && kb == K::Empty) return true;
  if (ka == K::String && kb == K::String) return a.string() == b.string();
  // Empty against a string is the empty string; against anything else it is 0.
  if (ka == K::Empty && kb == K::String) return b.string().empty();
  if (kb == K::Empty && ka == K::String) return a.string().empty();
  if (ka == K::Date && kb == K::Date) return a.date() == b.date();
  // What remains mixes a number-like value (Empty, Boolean, Number, Date) with
  // another number-like value or with text: compare as numbers, and text that
  // does not read as a number equals no number.
  double x = 0, y = 0;
  // Examples: Empty against 0 gives 0 == 0, true; true against "-1" parses to -1 == -1, true;
  // "abc" against 0 is false at the parse, not an error.
  if (ka == K::String) {
    if (!parseNumber(a.string(), x)) return false;
  } else {
    x = a.toNumber();
  }
  if (kb == K::String) {
    if (!parseNumber(b.string(), y)) return false;
  } else {
    y = b.toNumber();
  }
  return x == y;
}

}  // namespace qm
