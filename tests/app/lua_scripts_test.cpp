// Runs each script-level case under tests/lua (a folder with Lua/Main.lua) in the real host, as
//   reelhost --platform osx-editor --data-path tests/lua/<case> --fast --frames N
// and reads the verdict from the engine log: the case logs "LUA TEST PASSED: <case>", and every
// error or exception line is one that the case's expected-errors.txt lists (as many times as it
// is listed). The run's exit status is 1 exactly when scripts raised errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/HostApp.h"
#include "core/log/GameLog.h"
#include "core/script/ScriptHost.h"
#include "engine/Debug.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFrameLimit = "600";
constexpr std::string_view kPassed = "LUA TEST PASSED: ";

const fs::path& CasesRoot() {
  static const fs::path root = fs::path(REELHOST_SOURCE_DIR) / "tests" / "lua";
  return root;
}

std::vector<std::string> Cases() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(CasesRoot(), ec))
    if (fs::is_regular_file(entry.path() / "Lua" / "Main.lua", ec)) out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Keeps the error and exception lines and the verdict lines; errors also go on to stderr.
class VerdictLog : public engine::ILogHandler {
 public:
  void LogMessage(engine::LogType type, std::string_view message, const engine::Object* context) override {
    std::lock_guard lock(mutex_);
    if (type == engine::LogType::Error || type == engine::LogType::Assert) {
      errors_.emplace_back(message);
      stderr_.LogMessage(type, message, context);
    } else if (message.starts_with(kPassed)) {
      passed_.emplace_back(message.substr(kPassed.size()));
    }
  }
  void LogException(const std::exception& error, const engine::Object* context) override {
    std::lock_guard lock(mutex_);
    errors_.emplace_back(error.what());
    stderr_.LogException(error, context);
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    errors_.clear();
    passed_.clear();
  }
  std::vector<std::string> Errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
  }
  std::vector<std::string> Passed() const {
    std::lock_guard lock(mutex_);
    return passed_;
  }

 private:
  mutable std::mutex mutex_;
  engine::ConsoleLogHandler stderr_;
  std::vector<std::string> errors_, passed_;
};

// The game log is made once per process and passes every line on to the handler installed when
// it was made: make it over the verdict log before any host runs.
std::shared_ptr<VerdictLog> TheLog() {
  static const std::shared_ptr<VerdictLog> log = [] {
    auto l = std::make_shared<VerdictLog>();
    engine::Debug::SetLogHandler(l);
    core::GameLog::Instance();
    engine::Debug::SetLogHandler(nullptr);
    return l;
  }();
  return log;
}

struct VerdictEnvironment : ::testing::Environment {
  void SetUp() override { TheLog(); }
};
[[maybe_unused]] auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new VerdictEnvironment);

std::vector<std::string> ExpectedErrors(const fs::path& caseDir) {
  std::vector<std::string> out;
  std::ifstream in(caseDir / "expected-errors.txt");
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

class LuaScripts : public ::testing::TestWithParam<std::string> {};

TEST_P(LuaScripts, PassInTheEditorHost) {
  const std::string name = GetParam();
  const fs::path caseDir = CasesRoot() / name;
  reelhost::test::TempDir temp;
  auto parsed = app::ParseCommandLine({"--platform", "osx-editor", "--data-path", caseDir.string(), "--fast",
                                       "--frames", kFrameLimit, "--cache-path", temp / "cache"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  app::HostOptions options = *parsed.options;
  ASSERT_EQ(app::ResolvePaths(options), "");

  auto log = TheLog();
  log->Clear();
  engine::Debug::SetLogHandler(log);
  std::atomic<bool> stop{false};
  const int status = app::RunHost(options, stop);
  engine::Debug::SetLogHandler(nullptr);
  // A run whose scripts raised errors ends with status 1, a clean one with 0.
  EXPECT_EQ(status, core::ScriptHost::ScriptErrorCount() > 0 ? 1 : 0);

  EXPECT_EQ(log->Passed(), std::vector<std::string>{name}) << "the case did not report that it passed";
  // Every error line is an expected one, each expected line as often as it is listed.
  std::map<std::string, int> expected;
  for (const auto& line : ExpectedErrors(caseDir)) ++expected[line];
  std::map<std::string, int> seen;
  for (const auto& error : log->Errors()) {
    auto match = std::find_if(expected.begin(), expected.end(),
                              [&](const auto& e) { return error.find(e.first) != std::string::npos; });
    if (match == expected.end())
      ADD_FAILURE() << "unexpected error line: " << error;
    else
      ++seen[match->first];
  }
  for (const auto& [line, times] : expected) EXPECT_EQ(seen[line], times) << "expected error line: " << line;
}

INSTANTIATE_TEST_SUITE_P(Cases, LuaScripts, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
