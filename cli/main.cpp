// querymend: the command-line front of the library.
//
//   querymend [GLOBAL OPTIONS] COMMAND [COMMAND OPTIONS] [ARGUMENT]
//
// With ARGUMENT a command answers it once; without, it answers every line of
// standard input in turn with one component, so a batch of queries costs one
// dictionary load. Exit codes: 0 done, 1 an error (in text mode the first
// error ends the run; in JSON mode per-input errors are answers and the run
// goes on), 2 a wrong command line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/answer.h"
#include "cli/dictionary_builder.h"
#include "cli/input_lines.h"
#include "cli/options.h"
#include "component/querymend.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qm::cli {
namespace {

// Longest input (in bytes of UTF-8) a query command accepts. A search box
// sends a few hundred characters at most; the cap keeps one hostile line from
// occupying the process for minutes in candidate generation.
constexpr std::size_t kMaxInputBytes = 64 * 1024;

[[noreturn]] void fail(int number, std::u16string description) {
  raise(number, kComponentSource, std::move(description));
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
    Configuration configuration;
    if (settings_.dictionaries) configuration.dictionaryFolder = dictionaryFolderArgument(*settings_.dictionaries);
    if (settings_.languages) configuration.languages = text::fromUtf8(*settings_.languages);
    for (const auto& file : settings_.customs) configuration.customDictionaries.push_back(text::fromUtf8(file));
    if (settings_.banned) configuration.bannedWords = text::split(text::fromUtf8(*settings_.banned), u",");
    configuration.mode = text::fromUtf8(settings_.mode);
    // Without any dictionary every word fails the check and, having no
    // suggestions, is dropped: "teh qiuck borwn fox" would come back as three
    // blanks, reported as success. The library keeps that behaviour for pages
    // that want it; the command, whose folder is usually a mistyped path,
    // refuses to start instead. addCustomDictionary ignores a word list it
    // cannot read, by design (a page must not fail because a site list went
    // missing); on the command line a missing file is almost always a typo,
    // so validate reports it.
    configuration.requireDictionary = answersQueries();
    Querymend::validate(configuration);
    component_.emplace(configuration);
  }

  bool answersQueries() const {
    switch (settings_.command) {
      case Command::Correct:
      case Command::Alternatives:
      case Command::Safe:
      case Command::Check:
      case Command::Suggest: return true;
      default: return false;
    }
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
      case Command::Correct: return Answer::ofString(component_->getSuggestionString(Variant(query)).toText());
      case Command::Alternatives: {
        const Variant result = settings_.max ? component_->getSuggestionArray(Variant(query), Variant(*settings_.max))
                                             : component_->getSuggestionArray(Variant(query));
        return Answer::ofList(result.isArray() ? result.toStrings() : std::vector<std::u16string>());
      }
      case Command::Safe: return Answer::ofString(component_->getSafeQuery(Variant(query)).toText());
      case Command::Check: return Answer::ofBoolean(component_->checkWord(Variant(query)).isTrue());
      case Command::Suggest: return Answer::ofList(component_->getWordSuggestions(Variant(query)).toStrings());
      case Command::Key: return Answer::ofString(Querymend::phoneticKey(Variant(query)).toText());
      case Command::Score: return scoreAnswer(query);
      case Command::Tokens: return Answer::ofLines(component_->getTokens(Variant(query)).toStrings());
      case Command::Languages: return Answer::ofLines(component_->getLanguagesAsArray().toStrings());
      case Command::Build: break;
    }
    fail(kInvalidArgument, u"Unknown command.");
  }

  static double score(const std::u16string& candidate, const std::u16string& typo) {
    return Querymend::similarityScore(Variant(candidate), Variant(typo)).toNumber();
  }

  // Two arguments, or one input line holding CANDIDATE, a tab, TYPO.
  Answer scoreAnswer(const std::u16string& query) const {
    if (settings_.argument && settings_.typo) {
      requireShortInput(*settings_.typo);
      return Answer::ofNumber(score(query, text::fromUtf8(*settings_.typo)));
    }
    const auto tab = query.find(u'\t');
    if (tab == std::u16string::npos) fail(kInvalidArgument, u"Expected CANDIDATE, a tab, and TYPO.");
    return Answer::ofNumber(score(query.substr(0, tab), query.substr(tab + 1)));
  }

  // One input, answered or reported. Returns false when the run must stop.
  bool answerAndWrite(const std::string& input) {
    std::string out;
    try {
      try {
        const Answer result = answer(input);
        out = settings_.json ? formatJson(result) : formatText(result);
      } catch (const std::bad_alloc&) {
        fail(kOutOfMemory, u"Out of memory.");
      } catch (const Error&) {
        throw;
      } catch (const std::exception& e) {
        fail(kInternalError, u"Internal error: " + text::fromUtf8(e.what()));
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
        formatErrorText(Error(kPermissionDenied, kComponentSource, u"Cannot write to standard output."));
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
};

// Build makes a file and needs no component; every other command answers
// through a session.
int dispatch(const Settings& settings) {
  if (settings.command == Command::Build) return runBuild(settings);
  return Session(settings).run();
}

int run(int argc, char** argv) {
  Settings settings;
  if (const auto exitCode = readCommandLine(argc, argv, settings)) return *exitCode;
  return dispatch(settings);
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
