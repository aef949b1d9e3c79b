// Throughput of the querymend command answering a batch of 10,000 queries on
// standard input in one process, with the bundled English dictionary: the
// whole run (start-up, dictionary load, every answer) as a script sees it.
//
// The command is expected beside this benchmark in the same build tree
// (<build>/cli/querymend next to <build>/bench/cli_batch_bench).
//
// Argument 0 runs the classic mode, 1 the best mode (--mode best); the
// counter peak_rss_MB is the command's peak resident memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kQueries = 10000;

fs::path commandPath() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "cli" / "querymend"; }

// Deterministic queries of two to four common words; about half carry one
// typing slip (two neighbouring letters swapped), as search boxes see them.
std::string makeQueries() {
  static const char* const words[] = {
      "cheap",   "flights", "hotel",   "london", "weather",  "recipe",  "chicken",     "garden",  "furniture",
      "running", "shoes",   "bicycle", "repair", "guide",    "music",   "festival",    "summer",  "winter",
      "jacket",  "coffee",  "machine", "review", "laptop",   "battery", "replacement", "train",   "tickets",
      "museum",  "opening", "hours",   "pizza",  "delivery", "near",    "birthday",    "present", "ideas",
      "garage",  "door",    "kitchen", "table",  "wooden",   "chairs",  "holiday",     "cottage", "beach"};
  constexpr unsigned count = sizeof words / sizeof words[0];
  unsigned state = 2024;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7fff;
  };
  std::string out;
  for (int q = 0; q < kQueries; ++q) {
    const unsigned n = 2 + next() % 3;
    for (unsigned i = 0; i < n; ++i) {
      std::string word = words[next() % count];
      if (next() % 4 == 0) {
        const unsigned at = 1 + next() % (word.size() - 2);
        std::swap(word[at], word[at + 1]);
      }
      if (i) out += ' ';
      out += word;
    }
    out += '\n';
  }
  return out;
}

void BM_CommandBatchOfQueries(benchmark::State& state) {
  const fs::path command = commandPath();
  if (!fs::exists(command)) {
    state.SkipWithError("build the querymend target first");
    return;
  }
  const fs::path input = fs::temp_directory_path() / "querymend_batch_bench.txt";
  std::ofstream(input, std::ios::binary) << makeQueries();
  const std::string dictionaries = std::string(QM_SOURCE_DIR) + "Dictionaries";
  const char* mode = state.range(0) == 1 ? "best" : "classic";
  long peakKb = 0;
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open(input.c_str(), O_RDONLY);
      const int out = open("/dev/null", O_WRONLY);
      dup2(in, 0);
      dup2(out, 1);
      execl(command.c_str(), "querymend", "--dictionaries", dictionaries.c_str(), "--mode", mode, "correct", nullptr);
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    peakKb = std::max(peakKb, usage.ru_maxrss);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("querymend failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
  state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
  state.SetLabel(mode);
  fs::remove(input);
}
BENCHMARK(BM_CommandBatchOfQueries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
