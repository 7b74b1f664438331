// Downloads and HTTP messages as scripts see them: ResumableDownloader, HttpMessageClient and
// DownloadWorker through the real binding, against loopback servers.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "content/ContentLuaClasses.h"
#include "content/ContentTypes.h"
#include "content/download/DownloadWorker.h"
#include "content/download/ResumableDownloader.h"
#include "content/http/HttpMessageClient.h"
#include "core/CoreLuaClasses.h"
#include "core/script/CoroutineHost.h"
#include "core/script/ScriptHost.h"
#include "core/utility/HostHooks.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/LuaHostFixture.h"

namespace {

using reelhost::test::HttpTestReply;
using reelhost::test::HttpTestRequest;
using reelhost::test::HttpTestServer;

struct TransferClasses {
  TransferClasses() {
    core::HostHooks::subsystemClasses.Install(content::RegisterContentClasses);
    content::RegisterContentComponentTypes();
    content::HttpMessageClient::ResetInstance();
    content::ResumableDownloader::ResetInstance();
    content::DownloadWorker::ClearCommands();
  }
  ~TransferClasses() { core::HostHooks::subsystemClasses.Reset(); }
};

struct TransferLua : ::testing::Test {
  TransferClasses classes;
  reelhost::test::LuaHostFixture lua;
  HttpTestServer server{[](const HttpTestRequest& r) {
    if (r.target == "/msg") return HttpTestReply::Text(200, std::string("\0\0\0\0\0\0\0\x09ok", 10));
    if (r.target == "/text") return HttpTestReply::Text(200, "hello");
    return HttpTestReply::Text(200, std::string(10000, 'd'));
  }};

  TransferLua() {
    lua.host->gameObject()->AddComponent<core::CoroutineHost>();
    lua.host->RunChunk("BASE = '" + server.Url("") + "'; PATH = '" + (lua.dir / "got.bin") + "'");
  }
  ~TransferLua() override { lua.player->Shutdown(); }
  bool RunUntil(const std::string& condition) {
    for (int i = 0; i < 4000; ++i) {
      if (lua.Eval(condition) == "true") return true;
      lua.player->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_F(TransferLua, ScriptsSendMessagesAndGetTextThroughTheClient) {
  lua.host->RunChunk(R"lua(
    local c = HttpMessageClient.AddToSceneRoot()
    note(c.SlotCount)
    note(HttpMessageClient.BigEndianToInt(HttpMessageClient.IntToBigEndian(-2)))
    note(#HttpMessageClient.IntToBigEndian(1))
    c:Configure(BASE .. "/msg", 42, "tok",
      function(id, payload, seq) note("reply " .. id .. " " .. payload .. " " .. seq) end,
      function(id, code) note("error " .. id .. " " .. code) end)
    c:Send(3, "\1\2", 7)
    local r = c:GetTextRoutine(BASE .. "/text", function(t) note("text " .. t) end, nil)
    note(tostring(r.IsStarted))
    r:Start()
  )lua");
  ASSERT_TRUE(RunUntil("#calls == 6"));
  auto calls = lua.Calls();
  EXPECT_EQ(calls.rfind("5,-2,4,false,", 0), 0u) << calls;
  EXPECT_NE(calls.find("reply 9 ok 7"), std::string::npos) << calls;
  EXPECT_NE(calls.find("text hello"), std::string::npos) << calls;
  EXPECT_EQ(lua.Eval("pcall(HttpMessageClient.BigEndianToInt, 'abc')"), "false");  // fewer than 4 bytes
}

TEST_F(TransferLua, ScriptsDownloadAFileAndHearItsEvents) {
  lua.host->RunChunk(R"lua(
    local d = ResumableDownloader.AddToSceneRoot()
    note(DownloadEventKind.Finished .. DownloadEventKind.Failed .. DownloadEventKind.Progress)
    note(DownloadErrorCode.NoTargetPath .. DownloadErrorCode.Cancelled)
    d:SetCallback(function(kind, value) note(kind .. ":" .. tostring(value)) end)
    d:Start(BASE .. "/file", nil)
  )lua");
  ASSERT_TRUE(RunUntil("#calls == 3"));
  EXPECT_EQ(lua.Calls(), "012,15,1:1");
  lua.host->RunChunk("calls = {} d2 = ResumableDownloader.AddToSceneRoot()"
                     " d2:SetCallback(function(kind, value) note(kind .. ':' .. tostring(value)) end)"
                     " d2:Start(BASE .. '/file', PATH)");
  ASSERT_TRUE(RunUntil("calls[#calls] == '0:nil'"));
  EXPECT_NE(lua.Calls().find("2:100"), std::string::npos) << lua.Calls();
  std::ifstream in(lua.dir / "got.bin", std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<long>(in.tellg()), 10000);
}

TEST_F(TransferLua, ScriptsPostWorkerCommandsAndReadTheNotices) {
  lua.host->RunChunk(R"lua(
    local go = GameObject.New("worker")
    local w = go:AddComponent("DownloadWorker")
    note(tostring(DownloadWorker.Instance == w))
    local cmd = WorkerCommand.New(DownloadWorker.PrepareCommand, {"a", "b"})
    note(#cmd.Arguments)
    w:Post(cmd, function(n) note(n.Name .. "|" .. n.Detail) end)
  )lua");
  ASSERT_TRUE(RunUntil("#calls == 3"));
  EXPECT_EQ(lua.Calls(), "true,2,download|");
}

// A command's arguments are a list of values: numbers and booleans are taken, as their texts.
TEST_F(TransferLua, WorkerCommandsTakeAListOfValues) {
  lua.host->RunChunk(R"lua(
    local cmd = WorkerCommand.New(DownloadWorker.PrepareCommand, {"a", 2, 1.5, true})
    note(#cmd.Arguments) note(table.concat(cmd.Arguments, "|"))
    cmd.Arguments = {10, "x"}
    note(table.concat(cmd.Arguments, "|"))
  )lua");
  EXPECT_EQ(lua.Calls(), "4,a|2|1.5|True,10|x");
}

}  // namespace
