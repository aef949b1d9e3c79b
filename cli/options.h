// The command line of querymend: its global options, its commands and what
// they set, read into one Settings.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qm::cli {

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

enum class Command { Correct, Alternatives, Safe, Check, Suggest, Key, Score, Tokens, Languages, Build };

struct Settings {
  Command command = Command::Correct;
  std::optional<std::string> dictionaries;
  std::optional<std::string> languages;
  std::vector<std::string> customs;
  std::optional<std::string> banned;
  std::string mode = "classic";
  bool json = false;
  bool jsonInput = false;
  std::optional<std::string> maxText;  // --max as given; read by decimalNumber
  std::optional<double> max;
  std::optional<std::string> argument;
  std::optional<std::string> typo;  // the second argument of score
  // build
  std::string wordList;
  std::optional<std::string> ranked;
  std::optional<std::string> output;
};

// Reads the command line into `settings`. Returns the exit code when the run
// ends here: 0 once help or the version is shown, kExitUsage once a wrong
// command line is reported on standard error; nothing when the command is to
// run.
std::optional<int> readCommandLine(int argc, char** argv, Settings& settings);

}  // namespace qm::cli
