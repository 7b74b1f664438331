#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/log/GameLog.h"
#include "core/log/LogFileStore.h"
#include "core/settings/CoreSettings.h"
#include "engine/Player.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

using core::GameLog;
using core::LogFileStore;
using engine::LogType;
using reelhost::test::CaptureLog;
using reelhost::test::TempDir;
using reelhost::test::ReadText;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

void WriteFile(const std::string& path, size_t bytes, char fill = 'x') {
  std::ofstream out(path, std::ios::binary);
  out << std::string(bytes, fill);
}

std::vector<std::string> Names(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (auto& p : paths) out.push_back(fs::path(p).filename().string());
  return out;
}

// A clock that moves one second a reading, so every new file gets its own, later name.
struct SteppingClock {
  std::shared_ptr<std::chrono::system_clock::time_point> t =
      std::make_shared<std::chrono::system_clock::time_point>(
          std::chrono::sys_days{std::chrono::year{2024} / 5 / 1});
  LogFileStore::Now Fn() const {
    return [t = t] { return *t += 1s; };
  }
};

// A game log over its own folder and a capture as the handler before it, installed for the test.
struct GameLogTest : ::testing::Test {
  TempDir dir;
  std::string folder = dir / "Logs";
  SteppingClock clock;
  std::shared_ptr<CaptureLog> console = std::make_shared<CaptureLog>();
  std::shared_ptr<LogFileStore> store = std::make_shared<LogFileStore>(folder, clock.Fn());
  std::shared_ptr<GameLog> log = std::make_shared<GameLog>(console, store);

  GameLogTest() { GameLog::Install(log); }
  ~GameLogTest() override { engine::Debug::SetLogHandler(nullptr); }

  std::string Current() { return ReadText(store->CurrentPath()); }
  std::string Old(const std::string& name, size_t bytes) {
    std::string path = (fs::path(folder) / name).string();
    WriteFile(path, bytes);
    return path;
  }
};

}  // namespace

TEST(GameLogLevels, EngineLogTypesMapToLevels) {
  struct Case {
    int type;
    int32_t level;
  } cases[] = {{0, 8}, {1, 8}, {2, 2}, {3, 4}, {4, 1}, {5, 1}, {100, 1}, {-1, 1}};
  for (auto c : cases)
    EXPECT_EQ(GameLog::LevelOf(static_cast<LogType>(c.type)), c.level) << "type " << c.type;
}

TEST_F(GameLogTest, LevelsReachTheConsoleAndComeBackIntoTheFileOnce) {
  struct Case {
    int32_t level;
    bool shown;
    LogType type;
  } cases[] = {{1, true, LogType::Log},   {2, true, LogType::Warning}, {4, true, LogType::Log},
               {8, true, LogType::Error}, {0, false, LogType::Log},    {16, false, LogType::Log},
               {3, true, LogType::Log},   {24, true, LogType::Log},    {-1, true, LogType::Log}};
  std::string expectedFile;
  for (auto c : cases) {
    console->Clear();
    std::string text = "level " + std::to_string(c.level);
    log->Log(c.level, text);
    auto lines = console->Lines();
    if (!c.shown) {
      EXPECT_TRUE(lines.empty()) << text;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_EQ(lines[0], (CaptureLog::Line{c.type, text}));
    expectedFile += text + "\n";
  }
  EXPECT_EQ(Current(), expectedFile);
}

TEST_F(GameLogTest, ShortcutsUseTheirLevels) {
  log->Debug("d");
  log->Warning("w");
  log->Info("i");
  log->Error("e");
  EXPECT_EQ(console->Lines(), (std::vector<CaptureLog::Line>{{LogType::Log, "d"},
                                                             {LogType::Warning, "w"},
                                                             {LogType::Log, "i"},
                                                             {LogType::Error, "e"}}));
  EXPECT_EQ(Current(), "d\nw\ni\ne\n");
}

TEST_F(GameLogTest, EngineLinesAreWrittenAndPassedOnUnchangedButExceptionsOnlyPassedOn) {
  engine::Debug::LogAssertion("assert {0} {");
  engine::Debug::LogException(std::runtime_error("boom {}"));
  engine::Debug::LogMessage(LogType::Exception, "as a line");
  EXPECT_EQ(console->Lines(), (std::vector<CaptureLog::Line>{{LogType::Assert, "assert {0} {"},
                                                             {LogType::Exception, "as a line"}}));
  EXPECT_EQ(console->Exceptions(), (std::vector<std::string>{"boom {}"}));
  EXPECT_EQ(Current(), "assert {0} {\nas a line\n");
}

TEST_F(GameLogTest, AnEmptyMessageWritesNothing) {
  log->Info("");
  engine::Debug::Log("");
  EXPECT_TRUE(store->ListFiles().empty());
  log->Info("é ünïcode");
  EXPECT_EQ(Current(), "é ünïcode\n");
}

TEST_F(GameLogTest, FirstLineGoesToTheNewestFileOfAnEarlierRun) {
  Old("game_20200101_000000_000.log", 0);
  std::string newest = Old("game_20210101_000000_000.log", 3);
  Old("notes.txt", 1);
  Old("game_2021.log", 1);  // not a name the store gives
  log->Info("line");
  EXPECT_EQ(store->CurrentPath(), newest);
  EXPECT_EQ(ReadText(newest), "xxxline\n");
}

TEST_F(GameLogTest, RollsOnlyAboveTheByteLimit) {
  // The first line goes to the old file unchecked; the size is first checked at the second line.
  struct Case {
    size_t before;  // the old file's size once the first line ("a\n") is in
    bool rolledAtSecond;
  } cases[] = {{LogFileStore::MaxFileBytes, false}, {LogFileStore::MaxFileBytes + 1, true}};
  for (auto c : cases) {
    TempDir d;
    auto s = std::make_shared<LogFileStore>(d / "Logs", clock.Fn());
    std::string old = (fs::path(d / "Logs") / "game_20200101_000000_000.log").string();
    WriteFile(old, c.before - 2);
    s->AppendLine("a");
    EXPECT_EQ(fs::file_size(old), c.before);
    s->AppendLine("b");
    EXPECT_EQ(s->CurrentPath() != old, c.rolledAtSecond) << c.before;
    if (c.rolledAtSecond) {
      EXPECT_EQ(ReadText(s->CurrentPath()), "b\n");
    } else {
      s->AppendLine("c");  // now above the limit: rolls
      EXPECT_NE(s->CurrentPath(), old);
      EXPECT_EQ(ReadText(s->CurrentPath()), "c\n");
    }
    EXPECT_EQ(s->ListFiles().size(), 2u);
  }
}

TEST_F(GameLogTest, ANewFileKeepsTheFiveNewest) {
  std::vector<std::string> old;
  for (int i = 0; i < 6; ++i)
    old.push_back(Old("game_2020010" + std::to_string(i + 1) + "_000000_000.log", 1));
  fs::resize_file(old.back(), LogFileStore::MaxFileBytes + 1);
  Old("keep.txt", 1);
  log->Info("to the old file");
  log->Info("to a new file");
  auto files = store->ListFiles();
  ASSERT_EQ(files.size(), 5u);
  EXPECT_EQ(files[0], store->CurrentPath());
  EXPECT_EQ(
      Names({files.begin() + 1, files.end()}),
      (std::vector<std::string>{"game_20200106_000000_000.log", "game_20200105_000000_000.log",
                                "game_20200104_000000_000.log", "game_20200103_000000_000.log"}));
  EXPECT_TRUE(fs::exists(dir / "Logs/keep.txt"));
  EXPECT_EQ(Current(), "to a new file\n");
}

TEST_F(GameLogTest, AClockThatWentBackNeverDeletesTheNewFile) {
  for (int i = 0; i < 5; ++i) Old("game_2030010" + std::to_string(i + 1) + "_000000_000.log", 1);
  fs::resize_file(fs::path(folder) / "game_20300105_000000_000.log",
                  LogFileStore::MaxFileBytes + 1);
  log->Info("old");
  log->Info("new");  // named in 2024, below every file of 2030
  EXPECT_EQ(store->ListFiles().size(), 5u);
  EXPECT_FALSE(fs::exists(fs::path(folder) / "game_20300101_000000_000.log"));
  EXPECT_EQ(Current(), "new\n");
}

TEST_F(GameLogTest, FileNamesSortByCreationTime) {
  log->Info("1");
  std::string first = store->CurrentPath();
  fs::resize_file(first, LogFileStore::MaxFileBytes + 1);
  log->Info("2");
  std::string second = store->CurrentPath();
  EXPECT_GT(second, first);
  EXPECT_TRUE(LogFileStore::IsLogFileName(fs::path(second).filename().string()));
  EXPECT_EQ(fs::path(second).parent_path(), fs::path(folder));
}

TEST_F(GameLogTest, DeletedFileAndDeletedFolderAreMadeAgain) {
  log->Info("one");
  std::string path = store->CurrentPath();
  fs::remove(path);
  log->Info("two");
  EXPECT_EQ(ReadText(path), "two\n");
  fs::remove_all(folder);
  log->Info("three");
  EXPECT_EQ(ReadText(path), "three\n");
}

TEST_F(GameLogTest, AFolderThatCannotBeMadeDropsLinesQuietly) {
  WriteFile(dir / "blocker", 1);
  console->Clear();
  LogFileStore blocked(dir / "blocker/Logs");
  ASSERT_EQ(console->Lines().size(), 1u);  // the creation error, as a plain log line
  EXPECT_EQ(console->Lines()[0].type, LogType::Log);
  blocked.AppendLine("lost");  // neither throws nor writes
  EXPECT_TRUE(blocked.ListFiles().empty());
}

TEST(GameLogFolder, TheDataRootOnTheDeviceIsTheTemporaryCache) {
  TempDir dir;
  engine::PlayerConfig config;
  config.application.platform = engine::RuntimePlatform::IPhonePlayer;
  config.application.temporaryCachePath = dir / "cache";
  config.application.dataPath = dir / "data";
  engine::Player player(config);
  EXPECT_EQ(LogFileStore::DefaultFolder(),
            (fs::path(dir / "cache") / core::settings::kLogFolder).string());
}

TEST(GameLogFolder, NoDataRootMeansNoFolder) {
  EXPECT_EQ(LogFileStore::DefaultFolder(), "");  // no player
  engine::Player player;                         // paths left empty
  EXPECT_EQ(LogFileStore::DefaultFolder(), "");
  LogFileStore none("");
  none.AppendLine("dropped");
  EXPECT_EQ(none.CurrentPath(), "");
}

// The logger of the run is made once per process, by its first use: the checks run in a
// process of their own (re-executed, so no earlier test has used the logger), whatever ran here.
std::string FirstUseOfTheLogger() {
  auto before = std::make_shared<CaptureLog>();
  engine::Debug::SetLogHandler(before);
  auto logger = GameLog::Instance();
  if (GameLog::Instance() != logger) return "a second instance";
  if (logger->PreviousHandler() != before) return "the handler of its first use was not captured";
  GameLog::Install(logger);
  if (engine::Debug::GetLogHandler() != logger) return "not installed";
  logger->Warning("through the installed logger");
  if (before->Lines() != std::vector<CaptureLog::Line>{{LogType::Warning, "through the installed logger"}})
    return "the line did not reach the handler before it";
  // A logger made while another is installed passes lines past it, not through it twice.
  GameLog second(logger, nullptr);
  if (second.PreviousHandler() != before) return "a second logger passes lines through the first";
  engine::Debug::SetLogHandler(nullptr);
  return "";
}

TEST(GameLogInstance, CapturesTheHandlerOfItsFirstUseAndInstallsItself) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string fault = FirstUseOfTheLogger();
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::_Exit(fault.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
