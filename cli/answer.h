// What one answered input looks like, and how it is written: as text for a
// person or as exactly one JSON value (one line) for a program.
#pragma once

#include <string>
#include <vector>

#include "platform/error.h"

namespace qm::cli {

struct Answer {
  enum class Shape {
    String,   // text: the string; JSON: a string
    Boolean,  // text: true/false; JSON: true/false
    Number,   // text and JSON: shortest decimal that reads back as the same double
    List,     // text: one item per line, then an empty line; JSON: array of strings
    Lines,    // text: one item per line; JSON: array of strings
  };
  Shape shape = Shape::String;
  std::u16string string;
  bool boolean = false;
  double number = 0;
  std::vector<std::u16string> items;

  static Answer ofString(std::u16string s);
  static Answer ofBoolean(bool b);
  static Answer ofNumber(double d);
  static Answer ofList(std::vector<std::u16string> items);
  static Answer ofLines(std::vector<std::u16string> items);
};

// Every result ends with a line break; UTF-8 throughout.
std::string formatText(const Answer& answer);
std::string formatJson(const Answer& answer);
// "querymend: error N (SOURCE): DESCRIPTION" with a line break.
std::string formatErrorText(const Error& error);
// {"error":{"number":N,"source":"...","description":"..."}} with a line break.
std::string formatErrorJson(const Error& error);

}  // namespace qm::cli
