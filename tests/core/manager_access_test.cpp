/*
 * Calls ManagerAccess from Lua chunks and checks what scripts get back, what is logged and in
 * which order. AccessHost joins a hook scope with a Lua host: the managers a script asks for are
 * reached through the hooks, so a test can leave them empty or install fakes while the same host
 * keeps running. Results come back through note, and log lines are compared where the order of
 * call and log matters.
 */
#include <gtest/gtest.h>

#include "core/utility/ManagerAccess.h"
#include "engine/Handheld.h"
#include "engine/TypeRegistry.h"
#include "tests/support/FakeHostHooks.h"
#include "tests/support/LuaHostFixture.h"

using core::ManagerAccess;
using reelhost::test::FakeManagers;
using reelhost::test::HookScope;

namespace {

// The hooks are declared first, so their scope is entered before the Lua host is built and left
// after it has been torn down.
struct AccessHost {
  HookScope hooks;
  reelhost::test::LuaHostFixture lua;
  // The engine log from `from` on, one text per line: warnings as "W:<text>", others as they are.
  std::vector<std::string> LogFrom(size_t from) {
    // Callers pass the number of lines logged before their step, which leaves out whatever
    // building the host wrote.
    std::vector<std::string> out;
    auto lines = lua.capture.log->Lines();
    for (size_t i = from; i < lines.size(); ++i)
      out.push_back((lines[i].type == engine::LogType::Warning ? "W:" : "") + lines[i].text);
    return out;
  }
};

TEST(ManagerAccess, EchoTextLogsBeforeItCallsAndCountsUtf16Units) {
  AccessHost h;
  size_t from = h.lua.capture.log->Lines().size();
  // The four decimal escapes are the UTF-8 bytes F0 9F 98 80, one character outside the basic
  // plane. It counts as 2 UTF-16 units, and with the "a" that gives 3, although the string has 5
  // bytes.
  h.lua.host->RunChunk("ManagerAccess.EchoText('a\\240\\159\\152\\128', function(t) print('got ' .. t) end)");
  std::vector<std::string> expected = {"W:ManagerAccess.EchoText: a\xF0\x9F\x98\x80 length 3", "got a\xF0\x9F\x98\x80"};
  EXPECT_EQ(h.LogFrom(from), expected);
}

TEST(ManagerAccess, EchoBytesCallsBeforeItLogsAndLogsAloneWithoutAFunction) {
  AccessHost h;
  size_t from = h.lua.capture.log->Lines().size();
  // The first string has 4 bytes: a, zero, b and 255. The length shows that the zero byte did not
  // cut it short, and byte 4 shows that 255 passed unchanged although it is not valid UTF-8. With
  // nil for the function, the log line is all that remains.
  h.lua.host->RunChunk(R"lua(
    ManagerAccess.EchoBytes('a\0b\255', function(b) print('got ' .. #b .. ' ' .. b:byte(4)) end)
    ManagerAccess.EchoBytes('xyz', nil)
  )lua");
  std::vector<std::string> expected = {"got 4 255", "W:ManagerAccess.EchoBytes: 4 bytes", "W:ManagerAccess.EchoBytes: 3 bytes"};
  EXPECT_EQ(h.LogFrom(from), expected);
}

TEST(ManagerAccess, EchoErrorsReachTheScriptAndEchoBytesThenLogsNothing) {
  AccessHost h;
  // Every pcall must give false, so the error stays with the script instead of reaching the log's
  // exceptions. The last call fails because its text is nil.
  h.lua.host->RunChunk(R"lua(
    note(pcall(ManagerAccess.EchoBytes, 'abc', function() error('bytes refused') end))
    note(pcall(ManagerAccess.EchoText, 'abc', function() error('text refused') end))
    note(pcall(ManagerAccess.EchoText, nil, nil))
  )lua");
  EXPECT_EQ(h.lua.Calls(), "false,false,false");
  // The order inside each function decides this: EchoBytes calls first and so never gets to its
  // log line, while EchoText has logged before its function fails.
  EXPECT_EQ(h.lua.capture.log->CountContaining("ManagerAccess.EchoBytes:"), 0u);
  EXPECT_EQ(h.lua.capture.log->CountContaining("ManagerAccess.EchoText: abc length 3"), 1u);
}

TEST(ManagerAccess, Utf16LengthCountsPairsAndBadBytes) {
  EXPECT_EQ(ManagerAccess::Utf16Length(""), 0u);
  EXPECT_EQ(ManagerAccess::Utf16Length("abc"), 3u);
  // Four bytes, but each letter takes two of them and is one unit.
  EXPECT_EQ(ManagerAccess::Utf16Length("\xD8\xB3\xD9\x84"), 2u);    // two Arabic letters
  EXPECT_EQ(ManagerAccess::Utf16Length("\xF0\x9F\x98\x80"), 2u);    // one emoji, a surrogate pair
  // FF counts 1, the "a" 1 and the two bytes of the cut-off sequence 1 each, 4 in all. The literal
  // is split because "a" is a hex digit and would otherwise be read as part of the escape.
  EXPECT_EQ(ManagerAccess::Utf16Length("\xFF" "a\xE2\x82"), 4u);     // each bad byte is one unit
}

TEST(ManagerAccess, FindTypeSearchesOnlyTheHostsOwnTypes) {
  AccessHost h;
  // Abstract types can be found too. An engine type and an unknown name both give nil, so a script
  // cannot tell the two apart.
  h.lua.host->RunChunk(R"lua(
    local t = ManagerAccess.FindType('ScriptHost')
    note(t.Name) note(t.BaseName) note(t.IsAbstract) note(tostring(t))
    note(ManagerAccess.FindType('LuaEventForwarder').IsAbstract)
    note(ManagerAccess.FindType('Transform'))
    note(ManagerAccess.FindType('Canvas'))
    note(ManagerAccess.FindType('NoSuchType'))
  )lua");
  EXPECT_EQ(h.lua.Calls(), "ScriptHost,Behaviour,false,ScriptHost,true,nil,nil,nil");
  // Without this check, the nil for Canvas could simply mean that no such type is registered.
  EXPECT_TRUE(engine::TypeRegistry::Instance().Find("Canvas"));  // it exists, as an engine type
}

// The full name is the C++ namespace joined by '.' to the type's name; the type's Name stays bare.
TEST(ManagerAccess, FindTypeTakesTheFullTypeName) {
  AccessHost h;
  // A wrong namespace, an empty one or an empty name gives nil, even where the bare name would
  // match: ".ScriptHost" is not read as "ScriptHost". Writing "t and t.Name" records nil if the
  // lookup fails, where a plain index would stop the chunk.
  h.lua.host->RunChunk(R"lua(
    local t = ManagerAccess.FindType('core.ScriptHost')
    note(t and t.Name) note(t and t.BaseName)
    note(ManagerAccess.FindType('core.LuaEventForwarder').IsAbstract)
    note(ManagerAccess.FindType('core.CoroutineHost').Name)
    note(ManagerAccess.FindType('content.ScriptHost'))
    note(ManagerAccess.FindType('engine.Canvas'))
    note(ManagerAccess.FindType('UnityEngine.Transform'))
    note(ManagerAccess.FindType('.ScriptHost'))
    note(ManagerAccess.FindType('core.'))
  )lua");
  EXPECT_EQ(h.lua.Calls(), "ScriptHost,Behaviour,true,CoroutineHost,nil,nil,nil,nil,nil");
}

TEST(ManagerAccess, AccessorsGiveTheManagersOrNil) {
  AccessHost h;
  // A manager whose hook is not installed comes back as nil and not as an error, so scripts can
  // test for it.
  h.lua.host->RunChunk(R"lua(
    note(ManagerAccess.GetScriptHost() == ScriptHost.Instance)
    note(ManagerAccess.GetConnectionHub())
    note(ManagerAccess.GetHttpMessageClient())
    note(ManagerAccess.GetGameAudio())
    note(ManagerAccess.GetScriptFileResolver().BundleMode)
  )lua");
  EXPECT_EQ(h.lua.Calls(), "true,nil,nil,nil,true");  // the script host's loader reads bundles
  auto go = engine::GameObject::New("Client");
  // The hook is asked at the time of the call, so a client installed after the first chunk is seen
  // by the second.
  core::HostHooks::httpMessageClient.Install([&]() -> engine::Object* { return go.get(); });
  EXPECT_EQ(h.lua.Eval("ManagerAccess.GetHttpMessageClient().name"), "Client");
}

TEST(ManagerAccess, LoadsGoThroughTheContentLoader) {
  AccessHost h;
  // Without a loader the asynchronous form still calls its function, with nil, so a script is not
  // left waiting. Each of the two calls logs its own error.
  h.lua.host->RunChunk(R"lua(
    note(ManagerAccess.LoadAsset('ui/icon.png'))
    ManagerAccess.LoadAssetAsync('ui/icon', function(o) note('async ' .. tostring(o)) end)
  )lua");
  EXPECT_EQ(h.lua.Calls(), "nil,async nil");
  EXPECT_EQ(h.lua.Errors("there is no content loader"), 2u);

  // From here the same host gets a loader through the hooks, with nothing rebuilt.
  FakeManagers fake;
  HookScope::FillWith(fake);
  auto asset = engine::GameObject::New("Icon");
  fake.asset = asset.lock();
  h.lua.ClearCalls();
  h.lua.host->RunChunk(R"lua(
    note(ManagerAccess.LoadAsset('ui/icon.png').name)
    ManagerAccess.LoadAssetAsync('ui/icon', function(o) note('async ' .. o.name) end)
  )lua");
  EXPECT_EQ(h.lua.Calls(), "Icon,async Icon");
  // The paths reach the loader exactly as the script wrote them, with or without an extension.
  EXPECT_EQ(fake.Calls(), "LoadAsset ui/icon.png,LoadAssetAsync ui/icon");
}

TEST(ManagerAccess, VibrateUsesTheHandheldVibration) {
  AccessHost h;
  // The count is static and may hold calls from earlier tests, so the check is for one more than
  // before and not for 1.
  auto before = engine::Handheld::vibrationCount();
  h.lua.host->RunChunk("ManagerAccess.Vibrate()");
  EXPECT_EQ(engine::Handheld::vibrationCount(), before + 1);
  EXPECT_EQ(h.lua.capture.log->CountContaining("Handheld.Vibrate"), 1u);
}

}  // namespace
