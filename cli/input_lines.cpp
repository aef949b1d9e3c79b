#include "cli/input_lines.h"

#include <nlohmann/json.hpp>

#include "platform/error.h"
#include "platform/text.h"

namespace qm::cli {

bool readInputLine(std::streambuf& in, std::size_t keep, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  bool any = false;
  for (int c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
    any = true;
    if (c == '\n') break;
    if (line.size() <= keep) {
      line.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r' && !tooLong) line.pop_back();
  if (line.size() > keep) tooLong = true;
  return true;
}

namespace {

// The value of the four hex digits at `at`, or -1.
long hexQuad(std::string_view s, std::size_t at) {
  if (at + 4 > s.size()) return -1;
  long value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = s[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// The JSON text with every escaped surrogate that is not half of a pair
// ("\ud800x") written as an escaped U+FFFD: the parser refuses a lone one,
// and the line means text in which it reads as invalid UTF-8 does.
std::string replaceLoneSurrogates(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\\' || i + 1 >= json.size()) {
      out.push_back(json[i]);
      continue;
    }
    const long unit = json[i + 1] == 'u' ? hexQuad(json, i + 2) : -1;
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && json.substr(i + 6, 2) == "\\u") {
      const long next = hexQuad(json, i + 8);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        out.append(json.substr(i, 12));
        i += 11;
        continue;
      }
    }
    if (high || low) {
      out.append("\\ufffd");
      i += 5;
      continue;
    }
    // Any other escape, the escaped backslash included, is copied whole.
    out.append(json.substr(i, 2));
    ++i;
  }
  return out;
}

}  // namespace

std::string decodeJsonLine(std::string_view line) {
  const std::string clean = replaceLoneSurrogates(text::toUtf8(text::fromUtf8(line)));
  const auto value = nlohmann::json::parse(clean, nullptr, false);
  if (value.is_discarded() || !value.is_string()) {
    raise(kTypeMismatch, kComponentSource, u"Input line is not a JSON string.");
  }
  return value.get<std::string>();
}

}  // namespace qm::cli
