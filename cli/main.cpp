// querymend: the command-line front of the library.
//
//   querymend [GLOBAL OPTIONS] COMMAND [COMMAND OPTIONS] [ARGUMENT]
//
// With ARGUMENT a command answers it once; without, it answers every line of
// standard input in turn with one component, so a batch of queries costs one
// dictionary load. Exit codes: 0 done, 1 an error (in text mode the first
// error ends the run; in JSON mode per-input errors are answers and the run
// goes on), 2 a wrong command line.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/answer.h"
#include "cli/dictionary_builder.h"
#include "cli/input_lines.h"
#include "cli/lines.h"
#include "component/querymend.h"
#include "component/querymend_internal.h"
#include "document/orthex_document.h"
#include "engine/orthex_checker.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qm::cli {
namespace {

// Longest input (in bytes of UTF-8) a query command accepts. A search box
// sends a few hundred characters at most; the cap keeps one hostile line from
// occupying the process for minutes in candidate generation.
constexpr std::size_t kMaxInputBytes = 64 * 1024;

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

[[noreturn]] void fail(int number, std::u16string description) {
  raise(number, kCommandSource, std::move(description));
}

std::u16string pathText(const std::string& path) { return text::fromUtf8(path); }

std::string readWholeFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) fail(kFileNotFound, u"File not found: " + pathText(path));
  if (std::filesystem::is_directory(path, ec)) fail(kInvalidArgument, u"Not a file: " + pathText(path));
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(kPermissionDenied, u"Cannot read: " + pathText(path));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) fail(kPermissionDenied, u"Cannot read: " + pathText(path));
  return bytes;
}

int runBuild(const Settings& settings) {
  try {
    const std::string words = readWholeFile(settings.wordList);
    std::optional<std::string> frequencies;
    if (settings.ranked) frequencies = readWholeFile(*settings.ranked);
    const auto built = buildLanguageDictionary(words, frequencies);
    if (settings.output) {
      writeFileSafely(*settings.output, built.bytes);
    } else {
      std::cout.write(built.bytes.data(), static_cast<std::streamsize>(built.bytes.size()));
      std::cout.flush();
      if (!std::cout) fail(kPermissionDenied, u"Cannot write to standard output.");
    }
    std::cerr << "querymend: built " << built.words << " words";
    if (settings.ranked) std::cerr << ", " << built.ranked << " ranked";
    std::cerr << "; skipped " << built.skipped << " entries with characters outside Windows-1252";
    if (settings.output) std::cerr << "; wrote " << *settings.output;
    std::cerr << "\n";
    return 0;
  } catch (const Error& e) {
    std::cerr << formatErrorText(e);
    return kExitError;
  }
}

// The dictionary folder as the component wants it: absolute (so the engine's
// "//" rule for absolute custom paths cannot misfire on a relative prefix)
// and ending with "/".
std::u16string dictionaryFolderArgument(const std::string& dir) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(dir, ec);
  std::string folder = ec ? dir : absolute.lexically_normal().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return text::fromUtf8(folder);
}

// addCustomDictionary swallows every engine error by design (a page must not
// fail because a site list went missing); on the command line a missing file
// is almost always a typo, so it is checked first and reported.
void requireCustomFile(engine::OrthexChecker& engine, const std::string& file) {
  const std::u16string name = text::toUpper(text::trim(text::fromUtf8(file)));
  const std::u16string path = engine::OrthexChecker::ResolveDictionaryPath(engine.DictionaryPath() + name);
  if (!engine::OrthexChecker::FileExists(path)) {
    raise(101, engine::kErrorSource, u"Custom Dictionary  Does Not Exist: \r\n" + path);
  }
}

class Session {
 public:
  explicit Session(const Settings& settings) : settings_(settings) {}

  int run() {
    // The phonetic key and the score are pure functions of their arguments:
    // they answer without a component, so without any dictionary folder.
    if (settings_.command == Command::Key || settings_.command == Command::Score) return answerInputs();
    try {
      setUp();
    } catch (const Error& e) {
      reportError(e);
      return kExitError;
    }
    return answerInputs();
  }

 private:
  int answerInputs() {
    if (settings_.command == Command::Languages) return answerOnce(std::string());
    if (settings_.argument) return answerOnce(*settings_.argument);
    return answerStandardInput();
  }

  void setUp() {
    if (settings_.dictionaries) {
      component_.emplace(Variant(dictionaryFolderArgument(*settings_.dictionaries)));
    } else {
      component_.emplace();
    }
    auto& engine = internal::Access::engine(*component_);
    component_->setMode(Variant(text::fromUtf8(settings_.mode)));
    requireSomeDictionary(engine);
    if (settings_.languages) component_->setLanguages(Variant(*settings_.languages));
    for (const auto& file : settings_.customs) {
      requireCustomFile(engine, file);
      component_->addCustomDictionary(Variant(file));
    }
    if (settings_.banned) {
      component_->setBannedWords(Variant::fromStrings(text::split(text::fromUtf8(*settings_.banned), u",")));
    }
    if (settings_.command == Command::Check || settings_.command == Command::Suggest) {
      internal::setQueryOptions(engine);
      // The best mode checks words in capitals too, as its correct does.
      if (settings_.mode == "best") engine.ignoreAllCaps(false);
    }
    if (settings_.command == Command::Tokens) document_.SpellEngine(&engine);
  }

  // Without any dictionary every word fails the check and, having no
  // suggestions, is dropped: "teh qiuck borwn fox" would come back as three
  // blanks, reported as success. The library keeps that behaviour for pages
  // that want it; the command, whose folder is usually a mistyped path,
  // refuses to start instead. A custom list given with --custom is a
  // dictionary too.
  void requireSomeDictionary(engine::OrthexChecker& engine) {
    switch (settings_.command) {
      case Command::Correct:
      case Command::Alternatives:
      case Command::Safe:
      case Command::Check:
      case Command::Suggest:
        break;
      default:
        return;
    }
    if (!settings_.customs.empty() || !engine.ListDictionaries().empty()) return;
    fail(100, u"No dictionary in " + engine.DictionaryPath() +
                  u": the folder holds no language dictionary (a NAME.dic file). Name the folder that holds "
                  u"one with --dictionaries or QUERYMEND_DICTIONARIES.");
  }

  static void requireShortInput(const std::string& input) {
    if (input.size() > kMaxInputBytes) {
      fail(kInvalidArgument, u"Input too long: more than " + text::decimal(kMaxInputBytes) + u" bytes.");
    }
  }

  Answer answer(const std::string& input) {
    requireShortInput(input);
    const std::u16string query = text::fromUtf8(input);
    switch (settings_.command) {
      case Command::Correct:
        return Answer::ofString(component_->getSuggestionString(Variant(query)).toText());
      case Command::Alternatives: {
        const Variant result = settings_.max ? component_->getSuggestionArray(Variant(query), Variant(*settings_.max))
                                             : component_->getSuggestionArray(Variant(query));
        return Answer::ofList(result.isArray() ? result.toStrings() : std::vector<std::u16string>());
      }
      case Command::Safe:
        return Answer::ofString(component_->getSafeQuery(Variant(query)).toText());
      case Command::Check:
        return Answer::ofBoolean(internal::Access::engine(*component_).SpellCheck(query));
      case Command::Suggest:
        return Answer::ofList(component_->getWordSuggestions(Variant(query)).toStrings());
      case Command::Key:
        return Answer::ofString(engine::OrthexChecker::PhoneticKey(query));
      case Command::Score: {
        // Two arguments, or one input line holding CANDIDATE, a tab, TYPO.
        if (settings_.argument && settings_.typo) {
          requireShortInput(*settings_.typo);
          return Answer::ofNumber(engine::OrthexChecker::scoreCandidate(query, text::fromUtf8(*settings_.typo)));
        }
        const auto tab = query.find(u'\t');
        if (tab == std::u16string::npos) fail(kInvalidArgument, u"Expected CANDIDATE, a tab, and TYPO.");
        return Answer::ofNumber(engine::OrthexChecker::scoreCandidate(std::u16string_view(query).substr(0, tab),
                                                                      std::u16string_view(query).substr(tab + 1)));
      }
      case Command::Tokens:
        document_.Text(query);
        return Answer::ofLines(document_.Tokens());
      case Command::Languages:
        return Answer::ofLines(component_->getLanguagesAsArray().toStrings());
      case Command::Build:
        break;
    }
    fail(kInvalidArgument, u"Unknown command.");
  }

  // One input, answered or reported. Returns false when the run must stop.
  bool answerAndWrite(const std::string& input) {
    std::string out;
    try {
      try {
        const Answer result = answer(input);
        out = settings_.json ? formatJson(result) : formatText(result);
      } catch (const std::bad_alloc&) {
        fail(7, u"Out of memory.");
      } catch (const Error&) {
        throw;
      } catch (const std::exception& e) {
        fail(51, u"Internal error: " + text::fromUtf8(e.what()));
      }
    } catch (const Error& e) {
      return reportError(e) && settings_.json;
    }
    return writeOut(out);
  }

  // Flushed per answer: a program that writes a line and waits for its answer
  // must not wait for a full buffer. Output that cannot be written (a full
  // disk, a closed file) ends the run with an error, so that a batch never
  // exits 0 after losing answers.
  static bool writeOut(const std::string& out) {
    if (std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0) return true;
    const std::string message =
        formatErrorText(Error(kPermissionDenied, kCommandSource, u"Cannot write to standard output."));
    std::fwrite(message.data(), 1, message.size(), stderr);
    return false;
  }

  // False when the report itself could not be written.
  bool reportError(const Error& e) {
    if (settings_.json) return writeOut(formatErrorJson(e));
    const std::string out = formatErrorText(e);
    std::fwrite(out.data(), 1, out.size(), stderr);
    return true;
  }

  int answerOnce(const std::string& input) { return answerAndWrite(input) ? 0 : kExitError; }

  int answerStandardInput() {
    std::string line;
    bool tooLong = false;
    while (readLine(line, tooLong)) {
      std::string input;
      if (tooLong) {
        // Kept one byte past the cap so the answer reports it as too long.
        input = std::move(line);
      } else if (settings_.jsonInput) {
        try {
          input = decodeJsonLine(line);
        } catch (const Error& e) {
          if (!reportError(e) || !settings_.json) return kExitError;
          continue;
        }
      } else {
        input = std::move(line);
      }
      if (!answerAndWrite(input)) return kExitError;
    }
    return 0;
  }

  bool readLine(std::string& line, bool& tooLong) {
    const std::size_t keep = settings_.jsonInput ? 8 * kMaxInputBytes : kMaxInputBytes;
    return readInputLine(*std::cin.rdbuf(), keep, line, tooLong);
  }

  const Settings& settings_;
  std::optional<Querymend> component_;
  document::OrthexDocument document_;
};

// ---------------------------------------------------------------------------
// The command line.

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

CLI::App* addQueryCommand(CLI::App& app, Settings& settings, const char* name, Command command,
                          const char* description, const char* argumentHelp, const char* example) {
  auto* sub = app.add_subcommand(name, description);
  sub->fallthrough();
  sub->footer(std::string("Example:\n  ") + example);
  sub->add_option("argument", settings.argument, argumentHelp);
  sub->callback([&settings, command] { settings.command = command; });
  return sub;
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

void printUsageError(const CLI::App& app, const CLI::ParseError& e) {
  std::cerr << "querymend: " << e.what() << "\n\n";
  const CLI::App* shown = &app;
  for (const auto* sub : app.get_subcommands()) shown = sub;
  std::cerr << shown->help();
}

int run(int argc, char** argv) {
  Settings settings;
  CLI::App app(kDescription, "querymend");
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

  addQueryCommand(app, settings, "correct", Command::Correct, "Corrects a query into one string (\"\" when correct)",
                  "The query", "querymend correct \"teh qiuck borwn fox\"   ->   the quick brown fox");
  auto* alternatives = addQueryCommand(
      app, settings, "alternatives", Command::Alternatives, "Ranked alternative corrections of a query",
      "The query", "querymend alternatives --max 3 \"teh cat\"   ->   the cat / eh cat / tee cat");
  alternatives->add_option("--max", settings.maxText, "Most alternatives to return (default 3)")->type_name("N");
  addQueryCommand(app, settings, "safe", Command::Safe, "Keeps only the correctly spelt, non-banned words",
                  "The query", "querymend safe \"teh cat\"   ->   cat");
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
  auto* languages = app.add_subcommand("languages", "Lists the installed languages");
  languages->fallthrough();
  languages->footer("Example:\n  querymend languages   ->   english");
  languages->callback([&settings] { settings.command = Command::Languages; });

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
  if (settings.command == Command::Score && settings.argument && !settings.typo) {
    std::cerr << "querymend: score needs two arguments, CANDIDATE and TYPO, or none to read standard input\n\n"
              << score->help();
    return kExitUsage;
  }
  if (settings.maxText) {
    settings.max = decimalNumber(*settings.maxText);
    if (!settings.max) {
      std::cerr << "querymend: --max needs a decimal number, such as 5 or 2.5\n\n" << alternatives->help();
      return kExitUsage;
    }
    // Beyond the component's own limits either way; keeps huge values from
    // reaching an integer conversion.
    settings.max = std::clamp(*settings.max, -1e6, 1e6);
  }
  if (settings.command == Command::Build) return runBuild(settings);
  return Session(settings).run();
}

}  // namespace
}  // namespace qm::cli

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  try {
    return qm::cli::run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "querymend: " << e.what() << "\n";
    return 1;
  }
}
