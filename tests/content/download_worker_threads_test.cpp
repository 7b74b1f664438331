// DownloadWorker: commands on its thread from the shared queue, notices on the main thread
// through MainThreadQueue, and downloads that reach their target only when complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "content/download/DownloadWorker.h"
#include "content/settings/ContentSettings.h"
#include "core/utility/MainThreadQueue.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/web/WebLimits.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FileText.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"

using reelhost::test::ReadText;

namespace {

namespace fs = std::filesystem;
using content::DownloadWorker;
using content::TaskNotice;
using content::WorkerCommand;
using reelhost::test::HttpTestReply;
using reelhost::test::HttpTestRequest;
using reelhost::test::HttpTestServer;
namespace s = content::settings;

// Members are destroyed in reverse order, the notices before the player. The destructor body
// therefore shuts the player down first, while everything the recording handler refers to still
// exists.
struct WorkerTest : ::testing::Test {
  reelhost::test::CaptureScope capture;
  reelhost::test::TempDir dir;
  engine::Player player;
  engine::Ref<DownloadWorker> worker;
  std::vector<TaskNotice> notices;
  std::thread::id mainThread = std::this_thread::get_id();
  bool offMainThread = false;

  WorkerTest() {
    // The command queue is static and outlives a worker, so a command left by an earlier test
    // would run on this one. It is cleared before the worker is added and again after shutdown.
    DownloadWorker::ClearCommands();
    worker = engine::GameObject::New("worker")->AddComponent<DownloadWorker>();
  }
  ~WorkerTest() override {
    player.Shutdown();
    DownloadWorker::ClearCommands();
  }
  content::WorkerProgressHandler Record() {
    return [this](const TaskNotice& n) {
      // The flag is only ever set, so a single notice on a wrong thread marks the whole test. The
      // vector has no lock and relies on the delivery being on the main thread.
      offMainThread |= std::this_thread::get_id() != mainThread;
      notices.push_back(n);
    };
  }
  // Notices arrive while the player steps, so sleeping alone would wait in vain; the sleep gives
  // the worker's thread time between frames. With the default of 5000 frames the wait lasts at
  // least five seconds before it gives up, and the condition is tested once more after the last
  // step.
  bool StepUntil(const std::function<bool()>& done, int frames = 5000) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      player.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  size_t Count(std::string_view name) const {
    return static_cast<size_t>(std::count_if(notices.begin(), notices.end(), [&](auto& n) { return n.Name == name; }));
  }
  // Steps a while longer so that a late notice would have arrived.
  void Settle() {
    // At least 120 ms of further frames. Checks for exactly one notice, or for none, mean little
    // without it.
    for (int i = 0; i < 60; ++i) {
      player.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

TEST_F(WorkerTest, PrepareLogsItsArgumentCountAndAnnouncesReadinessOnTheMainThread) {
  worker->Post(WorkerCommand(std::string(s::kPrepareCommand), {"a", "b", "c"}), Record());
  ASSERT_TRUE(StepUntil([&] { return !notices.empty(); }));
  Settle();
  // The answer to "prepare" is a notice named "download" with an empty detail. A finished download
  // uses the same name but carries the target path, so the detail tells the two apart.
  EXPECT_EQ(notices, (std::vector<TaskNotice>{{std::string(s::kDownloadCommand), ""}}));
  EXPECT_FALSE(offMainThread);
  EXPECT_EQ(capture.log->CountContaining(std::string(s::kWorkerPrepared) + "3"), 1u);
}

TEST_F(WorkerTest, ADownloadSendsRatesThenOneDoneNoticeOnceTheFileIsInPlace) {
  // 3 << 20 is 3145728 bytes. The string is declared before the server because the server's
  // handler refers to it, and the server is destroyed first.
  const std::string file(3 << 20, 'z');
  HttpTestServer server([&](const HttpTestRequest&) { return HttpTestReply::Text(200, file); });
  const std::string target = dir / "data.bin";
  worker->Post(WorkerCommand(std::string(s::kDownloadCommand), {server.Url("/data"), target}), Record());
  ASSERT_TRUE(StepUntil([&] { return Count(s::kDownloadCommand) > 0; }));
  Settle();
  EXPECT_EQ(Count(s::kDownloadCommand), 1u);
  EXPECT_GE(Count(s::kRateNotice), 1u);
  // The done notice must be the last one, with rates before it, so a handler may treat it as the
  // end of the download.
  EXPECT_EQ(notices.back(), (TaskNotice{std::string(s::kDownloadCommand), target}));
  EXPECT_NE(notices.front().Detail.find(" KB/s"), std::string::npos) << notices.front().Detail;
  EXPECT_EQ(ReadText(target), file);
  EXPECT_FALSE(fs::exists(target + std::string(s::kWorkerTempSuffix)));
  EXPECT_FALSE(offMainThread);
}

enum class Answer { Reply, RedirectLoop, Stall };

struct FailedDownloadCase {
  const char* name;
  int status;
  int64_t cutAfter;
  const char* contentRange = "";  // "" for none
  size_t bodySize = 1 << 20;
  Answer answer = Answer::Reply;
};

// WorkerTest already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
struct FailedDownloads : WorkerTest, ::testing::WithParamInterface<FailedDownloadCase> {};

TEST_P(FailedDownloads, LeaveNoFileAtTheTargetAndSendNoDoneNotice) {
  const auto& c = GetParam();
  // Held by pointer so that just the stall case changes the limits, yet keeps them changed until
  // the test ends. They are set before the command is posted, so the transfer starts under them:
  // below 1 byte per second for 1 second counts as stalled.
  std::unique_ptr<engine::ScopedWebLimits> stallSoon;
  if (c.answer == Answer::Stall)
    stallSoon = std::make_unique<engine::ScopedWebLimits>(
        engine::WebLimits{engine::kWebRedirectLimit, 1, 1, engine::kWebReplySizeLimit});
  HttpTestServer server([&](const HttpTestRequest& req) {
    if (c.answer == Answer::Stall) return HttpTestReply::Never();
    auto r = HttpTestReply::Text(c.status, std::string(c.bodySize, 'q'));
    // Redirecting to the path that was requested makes a loop that ends at the redirect limit.
    if (c.answer == Answer::RedirectLoop) r.headers.emplace_back("Location", req.target);
    if (*c.contentRange) r.headers.emplace_back("Content-Range", c.contentRange);
    r.cutAfter = c.cutAfter;
    return r;
  });
  const std::string target = dir / "data.bin";
  worker->Post(WorkerCommand(std::string(s::kDownloadCommand), {server.Url("/data"), target}), Record());
  // A failed download sends no done notice, so the log line is the signal to wait for.
  ASSERT_TRUE(StepUntil([&] { return capture.log->CountContaining(s::kWorkerDownloadFailed) == 1; }));
  Settle();
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(target + std::string(s::kWorkerTempSuffix)));
  EXPECT_EQ(Count(s::kDownloadCommand), 0u);
  if (c.answer == Answer::RedirectLoop) {
    // The first request plus one for each redirect that was followed.
    EXPECT_EQ(server.RequestCount(), static_cast<size_t>(engine::kWebRedirectLimit) + 1);
  }
}

// A reply can fail although its transfer ends normally: 206 with "bytes 0-999/1048576" delivers
// its full 1000 bytes but not the file. CutMidway is the opposite, a good status whose body stops
// at 300000 of 1048576 bytes.
INSTANTIATE_TEST_SUITE_P(Cases, FailedDownloads,
                         ::testing::Values(FailedDownloadCase{"CutMidway", 200, 300000},
                                           FailedDownloadCase{"NotFound", 404, -1},
                                           FailedDownloadCase{"PartOfTheFile", 206, -1, "bytes 0-999/1048576", 1000},
                                           FailedDownloadCase{"PartFromElsewhere", 206, -1, "bytes 5-1004/1048576", 1000},
                                           FailedDownloadCase{"NotModified", 304, -1, "", 0},
                                           FailedDownloadCase{"RedirectLoop", 302, -1, "", 0, Answer::RedirectLoop},
                                           FailedDownloadCase{"Stalled", 200, -1, "", 0, Answer::Stall}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkerTest, ADownloadWithOneArgumentIsLoggedAndTheNextCommandStillRuns) {
  // A URL without a target path. The unknown command after it produces no notice, and the final
  // "prepare" shows by its notice that the thread survived both.
  worker->Post(WorkerCommand(std::string(s::kDownloadCommand), {"http://127.0.0.1:9/x"}), Record());
  worker->Post(WorkerCommand("unknown", {}), Record());
  worker->Post(WorkerCommand(std::string(s::kPrepareCommand), {}), Record());
  ASSERT_TRUE(StepUntil([&] { return !notices.empty(); }));
  Settle();
  EXPECT_EQ(notices.size(), 1u);
  size_t errors = 0;
  for (auto& line : capture.log->Lines())
    errors += line.type == engine::LogType::Error && line.text.find(s::kWorkerMissingArguments) != std::string::npos;
  EXPECT_EQ(errors, 1u);
}

TEST_F(WorkerTest, NoticesGoToTheHandlerOfTheLastPostedCommand) {
  std::vector<TaskNotice> first;
  // The handler belongs to the worker, not to the command. No frame runs between the two posts, so
  // both notices are delivered after the second handler has replaced the first.
  worker->Post(WorkerCommand(std::string(s::kPrepareCommand), {}), [&](const TaskNotice& n) { first.push_back(n); });
  worker->Post(WorkerCommand(std::string(s::kPrepareCommand), {}), Record());
  ASSERT_TRUE(StepUntil([&] { return notices.size() == 2; }));
  Settle();
  EXPECT_TRUE(first.empty());
}

TEST(WorkerQueue, ACommandPostedBeforeTheThreadStartsRunsOnceItDoes) {
  reelhost::test::CaptureScope capture;
  DownloadWorker::ClearCommands();
  engine::Player player;
  auto go = engine::GameObject::New("worker");
  // Inactive before the component is added, so the worker does not awake and no thread starts.
  // Post must still accept the command, since it goes to the shared queue.
  go->SetActive(false);
  auto worker = go->AddComponent<DownloadWorker>();
  std::vector<TaskNotice> notices;
  worker->Post(WorkerCommand(std::string(s::kPrepareCommand), {"x"}), [&](const TaskNotice& n) { notices.push_back(n); });
  // Time enough for a thread, if one were running, to take the command and make the next check
  // fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(DownloadWorker::PendingCommands(), 1u);  // no thread yet
  go->SetActive(true);  // awakes; its start message comes with the next frame
  for (int i = 0; i < 2000 && notices.empty(); ++i) {
    player.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_EQ(DownloadWorker::Instance(), worker.get());
  player.Shutdown();
  // Shutdown must clear the static reference, or later code would reach a destroyed worker.
  EXPECT_EQ(DownloadWorker::Instance(), nullptr);
}

}  // namespace
