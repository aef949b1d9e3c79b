#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string_view>

namespace qm::cli {
namespace {

constexpr const char* kDescription =
    "querymend corrects web search queries (\"did you mean ...\") with the dictionaries of a folder.\n"
    "Each command answers its ARGUMENT once, or, without it, every line of standard input.";

constexpr const char* kFooter =
    "Examples:\n"
    "  querymend correct \"teh qiuck borwn fox\"          # the quick brown fox\n"
    "  querymend alternatives --max 3 \"teh cat\"\n"
    "  printf 'teh cat\\nbrwn fox\\n' | querymend --json correct\n"
    "  querymend --languages english --custom shop.txt --banned darn,heck safe \"teh darn shop\"\n"
    "  querymend build --ranked freq.txt --output Dictionaries/mine.dic words.txt\n"
    "Exit codes: 0 done, 1 an error (text mode), 2 a wrong command line.\n"
    "Dictionary folder: --dictionaries, else $QUERYMEND_DICTIONARIES, else Dictionaries/ beside the\n"
    "library, else the installed data folder.";

// The commands whose settings are checked after parsing, so that a wrong one
// is reported with that command's help.
struct CheckedCommands {
  CLI::App* alternatives;
  CLI::App* score;
};

// Help, version, footer and the options every command shares. Their order
// here is their order in the help.
void defineGlobalOptions(CLI::App& app, Settings& settings) {
  app.footer(kFooter);
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("querymend ") + QM_VERSION);
  app.add_option("--dictionaries", settings.dictionaries, "Dictionary folder (language .dic files, banned.txt)")
      ->type_name("DIR");
  app.add_option("--languages", settings.languages, "Languages to select, comma-separated (ALL, NONE)")
      ->type_name("LIST");
  app.add_option("--custom", settings.customs, "Custom word-list file to add; repeatable, applied in order")
      ->type_name("FILE")
      ->allow_extra_args(false);
  app.add_option("--banned", settings.banned, "Banned words, comma-separated")->type_name("LIST");
  app.add_option("--mode", settings.mode, "Correction mode: classic (default) or best")
      ->type_name("MODE")
      ->check(CLI::IsMember({"classic", "best"}));
  app.add_flag("--json", settings.json, "Machine output: one JSON value per answered input");
  app.add_flag("--json-input", settings.jsonInput, "Standard input: every line is one JSON string");
}

CLI::App* addQueryCommand(CLI::App& app, Settings& settings, const char* name, Command command, const char* description,
                          const char* argumentHelp, const char* example) {
  auto* sub = app.add_subcommand(name, description);
  sub->fallthrough();
  sub->footer(std::string("Example:\n  ") + example);
  sub->add_option("argument", settings.argument, argumentHelp);
  sub->callback([&settings, command] { settings.command = command; });
  return sub;
}

// The commands that answer a query, a word or a text, in the order the help
// lists them.
CheckedCommands defineQueryCommands(CLI::App& app, Settings& settings) {
  addQueryCommand(app, settings, "correct", Command::Correct, "Corrects a query into one string (\"\" when correct)",
                  "The query", "querymend correct \"teh qiuck borwn fox\"   ->   the quick brown fox");
  auto* alternatives =
      addQueryCommand(app, settings, "alternatives", Command::Alternatives, "Ranked alternative corrections of a query",
                      "The query", "querymend alternatives --max 3 \"teh cat\"   ->   the cat / eh cat / tee cat");
  alternatives->add_option("--max", settings.maxText, "Most alternatives to return (default 3)")->type_name("N");
  addQueryCommand(app, settings, "safe", Command::Safe, "Keeps only the correctly spelt, non-banned words", "The query",
                  "querymend safe \"teh cat\"   ->   cat");
  addQueryCommand(app, settings, "check", Command::Check, "Whether one word is spelt correctly", "The word",
                  "querymend check quick   ->   true");
  addQueryCommand(app, settings, "suggest", Command::Suggest, "Ranked suggestions for one word", "The word",
                  "querymend suggest qiuck   ->   quick ...");
  addQueryCommand(app, settings, "key", Command::Key, "The phonetic key of one word", "The word",
                  "querymend key quick   ->   the word's sound-alike key");
  auto* score = addQueryCommand(app, settings, "score", Command::Score,
                                "Similarity score of CANDIDATE for TYPO (lower is closer); on standard input, "
                                "each line is CANDIDATE<TAB>TYPO",
                                "The candidate word", "querymend score quick qiuck");
  score->add_option("typo", settings.typo, "The misspelt word");
  addQueryCommand(app, settings, "tokens", Command::Tokens, "Cuts a text into tokens (words, blanks, punctuation)",
                  "The text", "querymend tokens \"teh cat, sat\"");
  return {alternatives, score};
}

void defineLanguagesCommand(CLI::App& app, Settings& settings) {
  auto* languages = app.add_subcommand("languages", "Lists the installed languages");
  languages->fallthrough();
  languages->footer("Example:\n  querymend languages   ->   english");
  languages->callback([&settings] { settings.command = Command::Languages; });
}

void defineBuildCommand(CLI::App& app, Settings& settings) {
  auto* build = app.add_subcommand("build", "Makes a language dictionary file (.dic) from a word list");
  build->fallthrough();
  build->add_option("--ranked", settings.ranked, "Frequency list, most frequent first, one word per line")
      ->type_name("FREQ");
  build->add_option("--output", settings.output, "Output file (default: standard output)")->type_name("OUT");
  build->add_option("wordlist", settings.wordList, "Word list: UTF-8, one word per line")->required();
  build->footer(
      "The output is Windows-1252 with CR LF line ends. Words with characters that code page cannot\n"
      "hold are skipped and counted in the summary on standard error.\n"
      "Example:\n  querymend build --ranked freq.txt --output Dictionaries/mine.dic words.txt");
  build->callback([&settings] { settings.command = Command::Build; });
}

void printUsageError(const CLI::App& app, const CLI::ParseError& e) {
  std::cerr << "querymend: " << e.what() << "\n\n";
  const CLI::App* shown = &app;
  for (const auto* sub : app.get_subcommands()) shown = sub;
  std::cerr << shown->help();
}

// Parses into the settings the options are bound to. Help and the version are
// printed here, as is a command line CLI11 refuses.
std::optional<int> parse(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    printUsageError(app, e);
    return kExitUsage;
  }
  return std::nullopt;
}

// score takes both of its arguments or neither (then it reads standard input);
// both are optional to CLI11, which cannot tie one to the other.
std::optional<int> checkScoreArguments(const Settings& settings, const CLI::App& score) {
  if (settings.command == Command::Score && settings.argument && !settings.typo) {
    std::cerr << "querymend: score needs two arguments, CANDIDATE and TYPO, or none to read standard input\n\n"
              << score.help();
    return kExitUsage;
  }
  return std::nullopt;
}

// A decimal number: an optional sign, digits, and an optional fraction
// ("5", "-2", "2.5", ".5"). Hexadecimal, exponents, "inf", "nan" and the empty
// text are refused rather than read as some other count.
std::optional<double> decimalNumber(const std::string& textValue) {
  std::string_view rest = textValue;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) rest.remove_prefix(1);
  const auto digits = [](std::string_view s) {
    return static_cast<std::size_t>(std::find_if(s.begin(), s.end(), [](char c) { return c < '0' || c > '9'; }) -
                                    s.begin());
  };
  std::size_t whole = digits(rest);
  std::size_t fraction = 0;
  if (whole < rest.size() && rest[whole] == '.') fraction = digits(rest.substr(whole + 1)) + 1;
  // fraction counts the point too, so ".5" has 2 and a lone "." has 1.
  if (whole + fraction != rest.size() || (whole == 0 && fraction <= 1)) return std::nullopt;
  return std::strtod(textValue.c_str(), nullptr);
}

// --max is bound as text and read here, so that only the plain decimal forms
// decimalNumber accepts become a count.
std::optional<int> readMax(Settings& settings, const CLI::App& alternatives) {
  if (!settings.maxText) return std::nullopt;
  settings.max = decimalNumber(*settings.maxText);
  if (!settings.max) {
    std::cerr << "querymend: --max needs a decimal number, such as 5 or 2.5\n\n" << alternatives.help();
    return kExitUsage;
  }
  // Beyond the component's own limits either way; keeps huge values from
  // reaching an integer conversion.
  settings.max = std::clamp(*settings.max, -1e6, 1e6);
  return std::nullopt;
}

}  // namespace

std::optional<int> readCommandLine(int argc, char** argv, Settings& settings) {
  CLI::App app(kDescription, "querymend");
  defineGlobalOptions(app, settings);
  const CheckedCommands checked = defineQueryCommands(app, settings);
  defineLanguagesCommand(app, settings);
  defineBuildCommand(app, settings);
  if (const auto exitCode = parse(app, argc, argv)) return exitCode;
  if (const auto exitCode = checkScoreArguments(settings, *checked.score)) return exitCode;
  return readMax(settings, *checked.alternatives);
}

}  // namespace qm::cli
