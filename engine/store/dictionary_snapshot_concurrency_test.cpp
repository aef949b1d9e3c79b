#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "engine/orthex_checker.h"
#include "platform/error.h"
#include "platform/text.h"

namespace qm::engine {
namespace {

namespace stdfs = std::filesystem;
using Words = std::vector<std::u16string>;

// Two lists whose "c" buckets differ in size and content, so a phonetic
// entry of one resolved against the words of the other names other words or
// falls outside the bucket.
Words listOf(bool first) {
  Words words = first ? Words{u"cab", u"cat", u"cot", u"cup", u"kite"} : Words{u"cod", u"cog", u"cut", u"kit"};
  const int count = first ? 300 : 170;
  for (int i = 0; i < count; ++i) {
    std::u16string w = first ? u"c" : u"co";
    for (int n = i, k = 0; k < 3; ++k, n /= 26) w += static_cast<char16_t>(u'a' + (first ? n : 25 - n) % 26);
    words.push_back(w);
  }
  return words;
}

const Words kQuery = {u"kat", u"cat", u"cst", u"kut", u"cot", u"kiet"};

// What a request answers for the query with one dictionary selected.
std::u16string answer(OrthexChecker& engine) {
  std::u16string out;
  for (const std::u16string& word : kQuery) {
    out += engine.SpellCheck(word) ? u"ok" : text::join(engine.Suggestions(word), u",");
    out += u';';
  }
  return out;
}

void writeAtomically(const stdfs::path& target, const Words& words, int round) {
  const stdfs::path temp = target.string() + ".tmp" + std::to_string(round % 2);
  {
    std::ofstream out(temp, std::ios::binary);
    out << text::toUtf8(text::join(words, u"\r\n"));
  }
  stdfs::rename(temp, target);
}

// Requests correct a query against a custom array and a custom file while
// other requests rebuild the array and replace the file by a rename, each
// alternating two lists. Every answer must be the answer of one list or the
// other, and no request may fail.
TEST(DictionarySnapshotConcurrency, RebuildsNeverMixTwoListsInOneAnswer) {
  const stdfs::path dir = stdfs::temp_directory_path() / ("qm_snapshot_concurrency_" + std::to_string(::getpid()));
  stdfs::remove_all(dir);
  stdfs::create_directories(dir);
  const std::u16string folder = text::fromUtf8(dir.string() + "/");
  const Variant lists[2] = {Variant::fromStrings(listOf(true)), Variant::fromStrings(listOf(false))};

  std::u16string expected[2];
  for (int i = 0; i < 2; ++i) {
    OrthexChecker single;
    single.LoadDictArrayCustom_From_Array(u"t_snapshot_reference_" + text::decimal(i), lists[i], true);
    expected[i] = answer(single);
  }
  ASSERT_NE(expected[0], expected[1]);

  writeAtomically(dir / "live.txt", listOf(true), 0);
  {
    OrthexChecker setup;
    setup.DictionaryPath(Variant(folder));
    ASSERT_TRUE(setup.LoadDictArrayCustom_From_Array(u"t_snapshot_live", lists[0], true).isTrue());
    ASSERT_TRUE(setup.addCustomDictionary(Variant(u"live.txt")).isTrue());
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  const auto running = [&] { return std::chrono::steady_clock::now() < deadline; };
  std::atomic<long> answers{0}, errors{0}, mismatches{0}, arrayBuilds{0}, fileWrites{0};
  std::atomic<long> seen[2][2] = {};  // [file][list]
  std::mutex firstFaultLock;
  std::string firstFault;
  const auto fault = [&](const std::string& what) {
    std::lock_guard guard(firstFaultLock);
    if (firstFault.empty()) firstFault = what;
  };

  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (int round = 1; running(); ++round) {
      OrthexChecker writer;
      writer.LoadDictArrayCustom_From_Array(u"t_snapshot_live", lists[round % 2], true);
      ++arrayBuilds;
    }
  });
  threads.emplace_back([&] {
    for (int round = 1; running(); ++round) {
      writeAtomically(dir / "live.txt", listOf(round % 2 == 0), round);
      ++fileWrites;
      try {
        OrthexChecker writer;
        writer.DictionaryPath(Variant(folder));
        writer.addCustomDictionary(Variant(u"live.txt"));
      } catch (const Error& e) {
        ++errors;
        fault("rebuild: " + text::toUtf8(e.description()));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (long request = t; running(); ++request) {
        const bool file = request % 2 == 1;
        try {
          OrthexChecker engine;
          engine.DictionaryPath(Variant(folder));
          if (file) {
            engine.addCustomDictionary(Variant(u"live.txt"));
          } else {
            engine.LoadDictArrayCustom_From_Array(u"t_snapshot_live", lists[0], false);
          }
          const std::u16string got = answer(engine);
          ++answers;
          if (got == expected[0]) {
            ++seen[file][0];
          } else if (got == expected[1]) {
            ++seen[file][1];
          } else {
            ++mismatches;
            fault("answer: " + text::toUtf8(got));
          }
        } catch (const Error& e) {
          ++errors;
          fault("request: " + text::toUtf8(e.description()));
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  stdfs::remove_all(dir);

  EXPECT_EQ(errors.load(), 0) << firstFault;
  EXPECT_EQ(mismatches.load(), 0) << firstFault;
  EXPECT_GT(answers.load(), 0);
  EXPECT_GT(arrayBuilds.load(), 1);
  EXPECT_GT(fileWrites.load(), 1);
  // Both lists were answered from, for the array and the file alike.
  for (int file = 0; file < 2; ++file)
    for (int list = 0; list < 2; ++list) EXPECT_GT(seen[file][list].load(), 0) << file << list;
}

}  // namespace
}  // namespace qm::engine
