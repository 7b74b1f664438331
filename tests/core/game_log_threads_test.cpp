#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "core/log/GameLog.h"
#include "core/log/LogFileStore.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/TempDir.h"

using core::GameLog;
using core::LogFileStore;
using reelhost::test::CaptureLog;
using reelhost::test::TempDir;
namespace fs = std::filesystem;

// Threads log through the engine into the installed game log while the files roll: every line
// arrives whole, exactly once, and each thread's lines keep their order across files.
TEST(GameLogThreads, LinesFromManyThreadsStayWholeAcrossRolls) {
  TempDir dir;
  auto console = std::make_shared<CaptureLog>();
  auto store = std::make_shared<LogFileStore>(dir / "Logs");
  auto log = std::make_shared<GameLog>(console, store);
  GameLog::Install(log);

  constexpr int kThreads = 8;
  constexpr int kLines = 3000;
  auto lineOf = [](int t, int i) {
    // Lengths vary so that a torn or interleaved write cannot look like a good line.
    return "thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
           std::string(40 + (i * 7 + t) % 90, 'a' + t);
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) {
        if (i % 3 == 0)
          log->Warning(lineOf(t, i));
        else
          engine::Debug::Log(lineOf(t, i));
      }
    });
  for (auto& th : threads) th.join();
  engine::Debug::SetLogHandler(nullptr);

  auto files = store->ListFiles();
  ASSERT_GE(files.size(), 2u) << "enough text to roll at least once";
  std::map<int, int> next;  // thread -> next expected line
  size_t total = 0;
  for (auto it = files.rbegin(); it != files.rend(); ++it) {  // oldest first
    std::ifstream in(*it, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string w1, w2;
      int t = -1, i = -1;
      words >> w1 >> t >> w2 >> i;
      ASSERT_TRUE(t >= 0 && t < kThreads && i >= 0) << line;
      ASSERT_EQ(line, lineOf(t, i));
      ASSERT_EQ(i, next[t]) << "thread " << t << " out of order";
      ++next[t];
      ++total;
    }
  }
  EXPECT_EQ(total, size_t{kThreads} * kLines);
  EXPECT_EQ(console->Lines().size(), size_t{kThreads} * kLines);
}
