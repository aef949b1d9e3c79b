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

std::string decodeJsonLine(std::string_view line) {
  const std::string clean = text::toUtf8(text::fromUtf8(line));
  const auto value = nlohmann::json::parse(clean, nullptr, false);
  if (value.is_discarded() || !value.is_string()) {
    raise(kTypeMismatch, kComponentSource, u"Input line is not a JSON string.");
  }
  return value.get<std::string>();
}

}  // namespace qm::cli
