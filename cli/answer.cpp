/*
 * Turns one answered input into its output string, either as text for a person or as one line of
 * JSON for a program. An Answer comes from one of its ofX constructors, each of which sets the
 * shape and its matching field. formatText and formatJson switch on that shape, and every UTF-16
 * string is converted to UTF-8 through text::toUtf8. JSON output goes through dump, which appends
 * the closing line break. Errors get the same two forms, built from their number, source and
 * description.
 */
#include "cli/answer.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/text.h"

namespace qm::cli {
namespace {

// Ordered, so objects keep the key order the interface documents.
using json = nlohmann::ordered_json;

std::string dump(const json& value) {
  // Strings reach here through text::toUtf8 and are valid UTF-8; replacing
  // instead of throwing keeps one bad byte from ever costing an answer.
  return value.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

// to_chars with no format or precision gives the shortest round-trip form, so 0.1 prints as "0.1"
// and 3.0 prints as "3". A 64-byte buffer holds any double.
std::string shortestDecimal(double d) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
  return std::string(buffer, result.ptr);
}

json stringArray(const std::vector<std::u16string>& items) {
  json array = json::array();
  for (const auto& item : items) array.push_back(text::toUtf8(item));
  return array;
}

}  // namespace

Answer Answer::ofString(std::u16string s) {
  Answer a;
  a.shape = Shape::String;
  a.string = std::move(s);
  return a;
}

Answer Answer::ofBoolean(bool b) {
  Answer a;
  a.shape = Shape::Boolean;
  a.boolean = b;
  return a;
}

Answer Answer::ofNumber(double d) {
  Answer a;
  a.shape = Shape::Number;
  a.number = d;
  return a;
}

Answer Answer::ofList(std::vector<std::u16string> items) {
  Answer a;
  a.shape = Shape::List;
  a.items = std::move(items);
  return a;
}

Answer Answer::ofLines(std::vector<std::u16string> items) {
  Answer a;
  a.shape = Shape::Lines;
  a.items = std::move(items);
  return a;
}

std::string formatText(const Answer& answer) {
  switch (answer.shape) {
    case Answer::Shape::String: return text::toUtf8(answer.string) + "\n";
    case Answer::Shape::Boolean: return answer.boolean ? "true\n" : "false\n";
    case Answer::Shape::Number: return shortestDecimal(answer.number) + "\n";
    case Answer::Shape::List:
    case Answer::Shape::Lines: {
      std::string out;
      for (const auto& item : answer.items) out += text::toUtf8(item) + "\n";
      // Only List adds the trailing empty line: items {"a","b"} give "a\nb\n\n" as a List and
      // "a\nb\n" as Lines, and an empty List gives just "\n".
      if (answer.shape == Answer::Shape::List) out += "\n";
      return out;
    }
  }
  return "\n";
}

std::string formatJson(const Answer& answer) {
  switch (answer.shape) {
    case Answer::Shape::String: return dump(text::toUtf8(answer.string));
    case Answer::Shape::Boolean: return dump(answer.boolean);
    case Answer::Shape::Number: return dump(answer.number);
    case Answer::Shape::List:
    case Answer::Shape::Lines: return dump(stringArray(answer.items));
  }
  return "null\n";
}

std::string formatErrorText(const Error& error) {
  return "querymend: error " + std::to_string(error.number()) + " (" + text::toUtf8(error.source()) +
         "): " + text::toUtf8(error.description()) + "\n";
}

std::string formatErrorJson(const Error& error) {
  return dump({{"error",
                {{"number", error.number()},
                 {"source", text::toUtf8(error.source())},
                 {"description", text::toUtf8(error.description())}}}});
}

}  // namespace qm::cli
