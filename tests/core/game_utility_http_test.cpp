/*
 * Runs the script-facing HTTP helpers against a loopback server and checks which callback each
 * outcome reaches. Requests travel as coroutines, so a test starts them, steps the player on the
 * real clock and then reads the notes left by the Lua callbacks. Where nothing is expected, it
 * keeps stepping for a while so that a late call would be seen.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/utility/DeviceUtility.h"
#include "core/script/CoroutineHost.h"
#include "engine/web/WebLimits.h"
#include "tests/support/FakeHostHooks.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LuaHostFixture.h"

using core::DeviceUtility;
using reelhost::test::LoopbackHttpServer;

namespace {

// A script host with a coroutine host, stepped on the real clock until the scripts noted
// `count` calls or the time is up.
struct HttpHost {
  reelhost::test::HookScope hooks;
  reelhost::test::LuaHostFixture lua;
  // The HTTP helpers throw without a coroutine host, so one is placed in the scene before any test
  // body runs.
  HttpHost() { engine::GameObject::New("Coroutines")->AddComponent<core::CoroutineHost>(); }

  // Waits for at least this many notes, so an exact number has to be checked afterwards. The short
  // sleep leaves time for the network between frames.
  bool StepUntilCalls(size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      lua.player->Step();
      if (lua.host->RunChunk("return #calls").front().ToNumber() >= static_cast<double>(count)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Steps for the whole span whatever happens, for tests that must show that no further call
  // arrives.
  void StepFor(std::chrono::milliseconds span) {
    auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      lua.player->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  luakit::ScriptFunctionRef Function(const std::string& name) { return lua.host->GetState()->GetFunction(name); }
};

constexpr const char* kCallbacks = R"lua(
  function onGet(text, ok) note(tostring(ok) .. ':' .. text) end
  function onText(url, text) note('text:' .. text) end
)lua";

TEST(GameUtilityHttp, AnswerOf200ReachesBothHelpers) {
  LoopbackHttpServer server;
  HttpHost h;
  h.lua.host->RunChunk(kCallbacks);
  h.lua.host->RunChunk("GameUtility.HttpGet('" + server.Url("/get") + "', onGet)");
  h.lua.host->RunChunk("GameUtility.HttpGetText('" + server.Url("/text") + "', onText)");
  ASSERT_TRUE(h.StepUntilCalls(2));
  // The two requests may finish in either order, so each note is searched for and the joined text
  // is not compared as a whole.
  auto calls = h.lua.Calls();
  EXPECT_NE(calls.find("true:ok"), std::string::npos) << calls;
  EXPECT_NE(calls.find("text:ok"), std::string::npos) << calls;
}

TEST(GameUtilityHttp, AnswerOf404GivesTheErrorAndFalseAndNoTextCallback) {
  LoopbackHttpServer server(LoopbackHttpServer::Mode::Answer, 404);
  HttpHost h;
  h.lua.host->RunChunk(kCallbacks);
  h.lua.host->RunChunk("GameUtility.HttpGetText('" + server.Url("/text") + "', onText)");
  h.lua.host->RunChunk("GameUtility.HttpGet('" + server.Url("/get") + "', onGet)");
  ASSERT_TRUE(h.StepUntilCalls(1));
  // One note is enough to end the wait above, so this makes sure the text request was sent as
  // well. The extra steps then give its callback time to appear if it were called by mistake.
  ASSERT_TRUE(server.WaitForRequests(2, std::chrono::milliseconds(2000)));
  h.StepFor(std::chrono::milliseconds(200));
  auto calls = h.lua.Calls();
  EXPECT_EQ(calls.rfind("false:", 0), 0u) << calls;
  EXPECT_NE(calls.find("404"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("text:"), std::string::npos) << calls;
}

TEST(GameUtilityHttp, TextHelperIgnoresUrlsThatAreNotHttp) {
  LoopbackHttpServer server;
  HttpHost h;
  h.lua.host->RunChunk(kCallbacks);
  h.lua.host->RunChunk(R"lua(
    GameUtility.HttpGetText('/etc/hostname', onText)
    GameUtility.HttpGetText('file:///etc/hostname', onText)
    GameUtility.HttpGetText('', onText)
    GameUtility.HttpGetText(nil, onText)
  )lua");
  h.StepFor(std::chrono::milliseconds(200));
  EXPECT_EQ(h.lua.Calls(), "");
  // Upper-case schemes pass the prefix test.
  h.lua.host->RunChunk("GameUtility.HttpGetText('HTTP" + server.Url("/up").substr(4) + "', onText)");
  ASSERT_TRUE(h.StepUntilCalls(1));
  EXPECT_EQ(h.lua.Calls(), "text:ok");
}

TEST(GameUtilityHttp, ServerThatNeverAnswersEndsAtTheTimeOut) {
  LoopbackHttpServer server(LoopbackHttpServer::Mode::Never);
  HttpHost h;
  h.lua.host->RunChunk(kCallbacks);
  DeviceUtility::HttpGet(server.Url("/slow"), h.Function("onGet"), 1);
  // The text helper has no way to report a failure, so at the time-out its callback must simply
  // stay silent.
  DeviceUtility::HttpGetText(server.Url("/slow-text"), [&](const std::string&, const std::string&) { FAIL(); }, 1);
  ASSERT_TRUE(h.StepUntilCalls(1, std::chrono::milliseconds(6000)));
  EXPECT_EQ(h.lua.Calls().rfind("false:", 0), 0u) << h.lua.Calls();
  h.StepFor(std::chrono::milliseconds(300));
  EXPECT_EQ(h.lua.host->RunChunk("return #calls").front().ToNumber(), 1);
}

TEST(GameUtilityHttp, AReplyAboveTheLimitIsTheNetworkErrorOfEachHelper) {
  // Lowers only the last limit, the reply size, to 10 bytes and keeps the usual values for the
  // rest. The body of 11 bytes is thus one too many.
  engine::ScopedWebLimits limits({engine::kWebRedirectLimit, engine::kWebStallBytesPerSecond, engine::kWebStallSeconds,
                                  10});
  LoopbackHttpServer server;
  server.Route("/big", 200, std::string(11, 'b'));
  HttpHost h;
  h.lua.host->RunChunk(kCallbacks);
  h.lua.host->RunChunk("GameUtility.HttpGetText('" + server.Url("/big") + "', onText)");
  h.lua.host->RunChunk("GameUtility.HttpGet('" + server.Url("/big") + "', onGet)");
  ASSERT_TRUE(h.StepUntilCalls(1));
  ASSERT_TRUE(server.WaitForRequests(2, std::chrono::milliseconds(2000)));
  h.StepFor(std::chrono::milliseconds(200));
  EXPECT_EQ(h.lua.Calls(), "false:The reply is larger than 10 bytes");  // the text helper drops it
}

TEST(GameUtilityHttp, RoutineRunsWhereTheScriptStartsItAndOnlyOnce) {
  LoopbackHttpServer server;
  HttpHost h;
  h.lua.host->RunChunk(kCallbacks);
  h.lua.host->RunChunk("routine = GameUtility.HttpGetRoutine('" + server.Url("/r") + "', onGet)");
  h.StepFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(server.RequestLines().empty());  // not started yet
  // Notes false before the start and true after it. The second Start raises an error that pcall
  // turns into false, and the answer to the one request brings the fourth note.
  h.lua.host->RunChunk(R"lua(
    note(routine.IsStarted)
    routine:Start()
    note(routine.IsStarted)
    local ok = pcall(function() routine:Start() end)
    note(ok)
  )lua");
  ASSERT_TRUE(h.StepUntilCalls(4));
  EXPECT_EQ(h.lua.Calls(), "false,true,false,true:ok");
}

TEST(GameUtilityHttp, CallbackErrorsOfTheTextHelperAreLoggedAndEndTheRoutine) {
  LoopbackHttpServer server;
  HttpHost h;
  DeviceUtility::HttpGetText(server.Url("/t"), [](const std::string&, const std::string&) {
    throw std::runtime_error("callback broke");
  });
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // The callback is C++ and leaves no Lua note, so the loop watches the log instead.
  while (h.lua.capture.log->CountContaining("callback broke") == 0 && std::chrono::steady_clock::now() < end) {
    h.lua.player->Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(h.lua.capture.log->CountContaining("callback broke"), 1u);
  // The error arrives as an ordinary log line and not through the handler's exception path.
  EXPECT_TRUE(h.lua.capture.log->Exceptions().empty());
}

TEST(GameUtilityHttp, HelpersNeedACoroutineHost) {
  reelhost::test::HookScope hooks;
  reelhost::test::LuaHostFixture lua;
  EXPECT_THROW(DeviceUtility::HttpGet("http://127.0.0.1:1/", {}), core::MissingManagerError);
  EXPECT_THROW(DeviceUtility::HttpGetText("http://127.0.0.1:1/", {}), core::MissingManagerError);
  // The scheme is tested before the coroutine host is looked up, so an address that is not HTTP
  // returns quietly even here.
  EXPECT_NO_THROW(DeviceUtility::HttpGetText("ftp://127.0.0.1:1/", {}));  // starts nothing
}

}  // namespace
