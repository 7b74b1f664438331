/*
 * Drives bundle and asset loading tasks through real files, a loopback server and manually stepped
 * frames, then checks which callbacks ran, in what order, and what was logged. The fixture writes
 * a small bundle and a junk file into a temporary folder, installs a capturing log handler and
 * provides a host behaviour on which the tasks' coroutines start. Tests step the player until a
 * callback or an awaiting coroutine records that the work is over. Failures are read from the
 * shared log, so tests that loop over cases clear it before each one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "content/bundles/AssetBatchLoad.h"
#include "content/bundles/BundleLoadRequest.h"
#include "content/bundles/PendingBundleCallback.h"
#include "engine/Behaviour.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"

using namespace engine;
using namespace content;
namespace fs = std::filesystem;

namespace {
using reelhost::test::TempDir;

// Holds its own copy of the text, because the handler is given only a view of the message.
struct Line {
  LogType type;
  std::string text;
};

// Both handlers and Count take the same mutex, as messages may arrive while worker threads are
// busy. Code that touches lines directly bypasses that lock, so do it only while no load is
// running.
class CaptureLog : public ILogHandler {
 public:
  void LogMessage(LogType type, std::string_view message, const Object*) override {
    std::lock_guard lock(mutex);
    lines.push_back({type, std::string(message)});
  }
  void LogException(const std::exception& e, const Object*) override {
    std::lock_guard lock(mutex);
    lines.push_back({LogType::Exception, e.what()});
  }
  // The default empty part is found in any string, so Count(type) gives the total for that type.
  size_t Count(LogType type, std::string_view containing = {}) {
    std::lock_guard lock(mutex);
    size_t n = 0;
    for (auto& l : lines)
      if (l.type == type && l.text.find(containing) != std::string::npos) ++n;
    return n;
  }
  std::mutex mutex;
  std::vector<Line> lines;
};

// An empty behaviour that gives the tests an object to start coroutines on.
class Host : public Behaviour {};

struct LoadRequests : ::testing::Test {
  LoadRequests() {
    player.application().targetFrameRate = 10;  // manual clock
    host = GameObject::New("host")->AddComponent<Host>();
    Debug::SetLogHandler(log);
    bundlePath = (dir.path / "ui.bundle").string();
    // second.txt is absent and icon.png is not a text asset; the batch tests ask for both to reach
    // their error paths.
    WriteAssetBundle(bundlePath, {{"first.txt", "TextAsset", "one"},
                                  {"third.txt", "TextAsset", "three"},
                                  {"icon.png", "Texture2D", Texture2D(2, 2).EncodeToPNG()}});
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a test opens it.
    std::ofstream(dir.path / "junk.bundle") << "not a bundle";
  }
  // Members are destroyed after this body, so the player and the folder still exist while leftover
  // bundles are unloaded. The handler is reset last, which keeps the capture in place during the
  // unloading.
  ~LoadRequests() override {
    for (auto& b : AssetBundle::GetAllLoadedAssetBundles()) b->Unload(true);
    Debug::SetLogHandler(nullptr);
  }
  // Steps frames (waiting for worker threads) until done() or a bound.
  template <class Done>
  void RunUntil(Done done) {
    // 3000 passes with at least half a millisecond of sleep each give a load 1.5 seconds or more,
    // after which the caller's checks fail instead of the test hanging. done() is asked before the
    // first step, so a condition already met costs no frame.
    for (int i = 0; i < 3000 && !done(); ++i) {
      player.Step();
      usleep(500);
    }
  }
  // Declared before player and host, so the folder is removed only after both are gone.
  TempDir dir;
  Player player;
  Ref<Host> host;
  std::shared_ptr<CaptureLog> log = std::make_shared<CaptureLog>();
  std::string bundlePath;
};

// The owner's routine, which goes on once the task's routine has ended.
Coroutine AwaitTask(std::shared_ptr<AsyncLoadTask> task, bool* done) {
  // The task is a by-value parameter and lives in the coroutine frame until the routine ends. done
  // is a bare pointer, so the caller's flag must outlive the routine.
  co_await task->Run();
  *done = true;
}

}  // namespace

TEST_F(LoadRequests, SkipCheckTrueCallsOnlyFinished) {
  auto request = std::make_shared<BundleLoadRequest>();
  request->Name = "ui";
  request->Path = (dir.path / "missing.bundle").string();  // opening it would log an error
  int checks = 0, loaded = 0, finished = 0;
  request->SkipCheck = [&] { return ++checks, true; };
  request->Loaded = [&](std::shared_ptr<AssetBundle>) { ++loaded; };
  request->Finished = [&](AsyncLoadTask& t) {
    EXPECT_EQ(&t, request.get());
    ++finished;
  };
  // StartCoroutine runs the routine up to its first suspension, so a skipped request is over
  // before this call returns.
  host->StartCoroutine(request->Run());
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(finished, 1);  // at once: nothing to wait for
  // Further frames leave room for a late or repeated callback; the unchanged counts show that
  // nothing was still scheduled.
  for (int i = 0; i < 20; ++i) player.Step();
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(log->lines.empty());
}

TEST_F(LoadRequests, WithoutCallbacksItOnlyOpensTheFile) {
  auto request = std::make_shared<BundleLoadRequest>();
  EXPECT_TRUE(request->Name.empty());
  EXPECT_FALSE(request->Finished);
  request->Path = bundlePath;
  // The request has no callback to report its end, so the awaiting coroutine's flag does it.
  bool ended = false;
  auto keep = request;
  host->StartCoroutine(AwaitTask(std::move(keep), &ended));
  RunUntil([&] { return ended; });
  ASSERT_TRUE(ended);
  EXPECT_TRUE(log->lines.empty());

  // The file is really read: a missing one is reported.
  auto missing = std::make_shared<BundleLoadRequest>();
  missing->Path = (dir.path / "missing.bundle").string();
  ended = false;
  host->StartCoroutine(AwaitTask(missing, &ended));
  RunUntil([&] { return ended; });
  ASSERT_TRUE(ended);
  EXPECT_EQ(log->Count(LogType::Error, std::string(BundleLoadRequest::kOpenFailedText) + missing->Path), 1u);
}

TEST_F(LoadRequests, OpensFilesAndUrlsAndReportsEveryFailureOnce) {
  struct Case {
    std::string path;
    bool opens;
  };
  std::string url = "file://" + bundlePath;
  // The order matters. The first row's bundle stays referenced to the end, so the last row, with
  // the same path, must fail. The URL row between them still succeeds although the file is open.
  std::vector<Case> cases = {
      {bundlePath, true},
      {url, true},
      {(dir.path / "missing.bundle").string(), false},
      {(dir.path / "junk.bundle").string(), false},
      {"file://" + (dir.path / "missing.bundle").string(), false},
      {"file://" + (dir.path / "junk.bundle").string(), false},
      {bundlePath, false},  // the same file while it is still open
  };
  std::shared_ptr<AssetBundle> held;  // keeps the first file open
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Each case expects exactly zero or one error of its own, so lines from the previous case must
    // go.
    log->lines.clear();
    auto request = std::make_shared<BundleLoadRequest>();
    request->Path = c.path;
    request->SkipCheck = [] { return false; };
    std::vector<std::string> steps;
    std::shared_ptr<AssetBundle> got;
    request->Loaded = [&](std::shared_ptr<AssetBundle> b) {
      steps.push_back("loaded");
      got = b;
    };
    request->Finished = [&](AsyncLoadTask&) { steps.push_back("finished"); };
    host->StartCoroutine(request->Run());
    request.reset();  // the running routine keeps the task alive
    // The loop stops at the first recorded step. Finding both steps right afterwards shows that
    // Finished follows Loaded without another frame between them.
    RunUntil([&] { return !steps.empty(); });
    EXPECT_EQ(steps, (std::vector<std::string>{"loaded", "finished"}));
    // A failed open still calls Loaded, with null, so a receiver must test the pointer before
    // using it.
    EXPECT_EQ(static_cast<bool>(got), c.opens);
    EXPECT_EQ(log->Count(LogType::Error, std::string(BundleLoadRequest::kOpenFailedText) + c.path), c.opens ? 0u : 1u);
    if (got) {
      EXPECT_TRUE(got->LoadAsset<TextAsset>("third.txt"));
      if (!held) held = got;
    }  // memory bundles have no file to hold
  }
}

TEST_F(LoadRequests, AUrlThatAnswersWithAnErrorStatusGivesNull) {
  reelhost::test::LoopbackHttpServer server(reelhost::test::LoopbackHttpServer::Mode::Answer, 404);
  auto request = std::make_shared<BundleLoadRequest>();
  request->Path = server.Url("/bundles/ui.bundle");
  bool called = false;
  // Starts as a real bundle, so a null at the end can only have come through the callback.
  std::shared_ptr<AssetBundle> got = AssetBundle::LoadFromFile(bundlePath);
  request->Loaded = [&](std::shared_ptr<AssetBundle> b) {
    called = true;
    got = b;
  };
  bool ended = false;
  host->StartCoroutine(AwaitTask(request, &ended));
  RunUntil([&] { return ended; });
  ASSERT_TRUE(ended);
  EXPECT_TRUE(called);
  EXPECT_FALSE(got);
  // One request line means that the error status is not followed by a retry.
  EXPECT_EQ(server.RequestLines().size(), 1u);
  EXPECT_EQ(log->Count(LogType::Error, std::string(BundleLoadRequest::kOpenFailedText) + request->Path), 1u);
}

TEST_F(LoadRequests, ThrowingCallbacksAreLoggedAndFinishedStillRuns) {
  auto request = std::make_shared<BundleLoadRequest>();
  request->Name = "ui";
  request->Path = (dir.path / "missing.bundle").string();
  int finished = 0;
  // The two texts differ so that each log line can be traced to its callback. A throw in Loaded
  // must not keep Finished from running, and neither throw may stop the awaiting coroutine from
  // setting ended.
  request->Loaded = [](std::shared_ptr<AssetBundle>) { throw std::runtime_error("boom"); };
  request->Finished = [&](AsyncLoadTask&) {
    ++finished;
    throw std::runtime_error("bang");
  };
  bool ended = false;
  host->StartCoroutine(AwaitTask(request, &ended));
  RunUntil([&] { return ended; });
  EXPECT_TRUE(ended);
  EXPECT_EQ(finished, 1);
  // The exceptions are expected as Error lines that contain their what() text, not as lines of
  // type Exception.
  EXPECT_EQ(log->Count(LogType::Error, "boom"), 1u);
  EXPECT_EQ(log->Count(LogType::Error, "bang"), 1u);
}

namespace {
// Runs requests one at a time, in order, as the bundle manager's queue does.
Coroutine RunInOrder(std::vector<std::shared_ptr<BundleLoadRequest>> queue, std::vector<std::string>* order) {
  // queue is a by-value parameter, so the reference r stays valid across the co_await. order is a
  // bare pointer and must outlive the routine.
  for (auto& r : queue) {
    order->push_back("start " + r->Name);
    // Waiting for the nested routine holds back the next start until this request's callbacks have
    // run.
    co_await r->Run();
    order->push_back("end " + r->Name);
  }
}
}  // namespace

TEST_F(LoadRequests, NestedRequestsRunOneAfterAnother) {
  std::vector<std::string> order;
  std::vector<std::shared_ptr<BundleLoadRequest>> queue;
  // The second path fails on purpose: a null result must not break the chain.
  for (auto [name, path] : {std::pair{"a", bundlePath}, {"b", (dir.path / "missing.bundle").string()}}) {
    auto r = std::make_shared<BundleLoadRequest>();
    r->Name = name;
    r->Path = path;
    // The closure owns a copy of the name, because the callback runs after this loop is over.
    r->Loaded = [&order, n = std::string(name)](std::shared_ptr<AssetBundle> b) {
      order.push_back("loaded " + n + (b ? "" : " null"));
    };
    queue.push_back(r);
  }
  host->StartCoroutine(RunInOrder(queue, &order));
  // Start, loaded and end for two requests make six entries, so the wait covers the end of the
  // second one.
  RunUntil([&] { return order.size() == 6; });
  EXPECT_EQ(order, (std::vector<std::string>{"start a", "loaded a", "end a", "start b", "loaded b null", "end b"}));
}

TEST_F(LoadRequests, BatchSkipsMissingAssetsAndKeepsOrder) {
  auto bundle = AssetBundle::LoadFromFile(bundlePath);
  ASSERT_TRUE(bundle);
  auto batch = std::make_shared<AssetBatchLoad<TextAsset>>();
  EXPECT_EQ(batch->Name, AssetBatchLoadBase::kLabel);
  batch->Names = {"first.txt", "second.txt", "third.txt"};
  batch->Name = AssetBatchLoadBase::LabelFor(batch->Names);
  batch->Bundle = bundle;
  std::vector<std::string> texts;
  std::vector<std::string> steps;
  // Completed receives the found assets without null gaps. Asking for first, second and third
  // yields the texts one and three, so an index here need not match the index in Names.
  batch->Completed = [&](const std::vector<std::shared_ptr<TextAsset>>& assets) {
    steps.push_back("completed");
    for (auto& a : assets) texts.push_back(a->text());
  };
  batch->Finished = [&](AsyncLoadTask&) { steps.push_back("finished"); };
  host->StartCoroutine(batch->Run());
  RunUntil([&] { return !steps.empty(); });
  EXPECT_EQ(steps, (std::vector<std::string>{"completed", "finished"}));
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "three"}));
  // The total of one error, beside the match on second.txt, rules out errors for the names that
  // were found.
  EXPECT_EQ(log->Count(LogType::Error), 1u);
  EXPECT_EQ(log->Count(LogType::Error, std::string(AssetBatchLoadBase::kMissingText) + "second.txt"), 1u);
  EXPECT_EQ(log->Count(LogType::Log, std::string(AssetBatchLoadBase::kStartText) + "first.txt,second.txt,third.txt"), 1u);
}

TEST_F(LoadRequests, BatchEdgeCases) {
  auto bundle = AssetBundle::LoadFromFile(bundlePath);
  ASSERT_TRUE(bundle);
  struct Case {
    const char* what;
    std::vector<std::string> names;
    bool withBundle;
    size_t found;
    size_t errors;
  };
  // In each row, found and errors add up to the number of names. For example, icon.png exists but
  // is a Texture2D, so that text batch finds 1 of 2 names and logs 1 error.
  std::vector<Case> cases = {
      {"empty list", {}, true, 0, 0},
      {"asset of another type", {"icon.png", "first.txt"}, true, 1, 1},
      {"no bundle", {"first.txt", "third.txt"}, false, 0, 2},
      {"one name", {"third.txt"}, true, 1, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    log->lines.clear();
    auto batch = std::make_shared<AssetBatchLoad<TextAsset>>();
    batch->Names = c.names;
    if (c.withBundle) batch->Bundle = bundle;
    // The optional tells a batch that has not completed from one that completed with zero assets.
    std::optional<size_t> found;
    batch->Completed = [&](const std::vector<std::shared_ptr<TextAsset>>& assets) { found = assets.size(); };
    host->StartCoroutine(batch->Run());
    // Without names or without a bundle there is nothing to wait for, so Completed must have run
    // inside StartCoroutine.
    if (c.names.empty() || !c.withBundle) {
      EXPECT_TRUE(found) << "completes at once";
    }
    RunUntil([&] { return found.has_value(); });
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, c.found);
    EXPECT_EQ(log->Count(LogType::Error), c.errors);
  }
}

TEST_F(LoadRequests, UntypedBatchAfterUnloadFindsNothing) {
  auto bundle = AssetBundle::LoadFromFile(bundlePath);
  ASSERT_TRUE(bundle);
  // Without a template argument the batch delivers plain Objects, so a texture and a text can be
  // found together.
  auto batch = std::make_shared<AssetBatchLoad<>>();
  batch->Names = {"icon.png", "first.txt"};
  batch->Bundle = bundle;
  std::vector<std::shared_ptr<Object>> got;
  bool done = false;
  batch->Completed = [&](const std::vector<std::shared_ptr<Object>>& assets) {
    got = assets;
    done = true;
  };
  host->StartCoroutine(batch->Run());
  RunUntil([&] { return done; });
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]->TypeName(), "Texture2D");

  // The test's pointer stays non-null after the unload. A batch given such a bundle must report
  // the name as missing and complete with an empty list.
  bundle->Unload(true);
  done = false;
  auto again = std::make_shared<AssetBatchLoad<>>();
  again->Names = {"first.txt"};
  again->Bundle = bundle;
  // The copied closure writes to the same got and done. That is why done was set back, and got
  // keeps the two earlier assets until this batch replaces them.
  again->Completed = batch->Completed;
  host->StartCoroutine(again->Run());
  RunUntil([&] { return done; });
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(log->Count(LogType::Error, "first.txt"), 1u);
}

TEST(AssetBatchLoadLabel, JoinsNamesWithTheSeparator) {
  // The separator stands only between names, so no names give an empty label and two names give
  // one comma.
  EXPECT_EQ(AssetBatchLoadBase::LabelFor({}), "");
  std::vector<std::string> names = {"a.prefab", "b.png"};
  EXPECT_EQ(AssetBatchLoadBase::LabelFor(names), "a.prefab,b.png");
}

TEST(PendingBundleCallbackRecord, HoldsNameAndOptionalCallback) {
  // A waiter may carry no callback, which reads as false, so test it before calling.
  PendingBundleCallback waiter{"ui", nullptr};
  EXPECT_EQ(waiter.Name, "ui");
  EXPECT_FALSE(waiter.Callback);
}
