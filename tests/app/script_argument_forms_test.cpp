// The argument forms scripts rely on for the host's static helpers: nil as empty text, numbers
// as text, further arguments ignored, and the messages of a wrong argument.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/HostApp.h"
#include "core/log/ErrorReporter.h"
#include "core/script/ScriptHost.h"
#include "core/settings/BuildFlags.h"
#include "core/settings/HostSettings.h"
#include "engine/Player.h"
#include "luakit/ScriptError.h"

namespace {

struct Form {
  const char* chunk;
  const char* result;  // the chunk's result as text (tostring), or the end of its error message
  bool error = false;
};

class ScriptArgumentForms : public ::testing::TestWithParam<Form> {
 protected:
  std::unique_ptr<engine::Player> player;
  engine::Ref<core::ScriptHost> host;
  // The build flags scripts may set, put back after each case.
  bool resourcesMode = core::BuildFlags::ResourcesMode;
  std::string extraText1 = core::BuildFlags::ExtraText1, extraText2 = core::BuildFlags::ExtraText2;
  int32_t extraNumber = core::BuildFlags::ExtraNumber;
  void SetUp() override {
    app::InstallSubsystems();
    core::HostSettings::Instance().Set("signingSalt", "test-salt");
    player = std::make_unique<engine::Player>(engine::PlayerConfig{});
    host = engine::GameObject::New("managers")->AddComponent<core::ScriptHost>();
    host->Init();
  }
  void TearDown() override {
    core::BuildFlags::ResourcesMode = resourcesMode;
    core::BuildFlags::ExtraText1 = extraText1;
    core::BuildFlags::ExtraText2 = extraText2;
    core::BuildFlags::ExtraNumber = extraNumber;
    player.reset();
    core::ErrorReporter::WaitUntilIdle(std::chrono::seconds(10));
  }
};

TEST_P(ScriptArgumentForms, ReadAsBefore) {
  const Form& f = GetParam();
  if (f.error) {
    try {
      host->RunChunk(f.chunk);
      ADD_FAILURE() << f.chunk << " raised no error";
    } catch (const luakit::ScriptError& e) {
      EXPECT_THAT(e.message(), ::testing::EndsWith(f.result)) << f.chunk;
    }
    return;
  }
  auto r = host->RunChunk(std::string("return tostring(") + f.chunk + ")");
  ASSERT_FALSE(r.empty()) << f.chunk;
  EXPECT_EQ(r.front().ToStringView(), f.result) << f.chunk;
}

INSTANTIATE_TEST_SUITE_P(
    RequestSigner, ScriptArgumentForms,
    ::testing::Values(Form{"RequestSigner.Sha1Hex(nil) == RequestSigner.Sha1Hex('')", "true"},
                      Form{"RequestSigner.Sha1Hex() == RequestSigner.Sha1Hex('')", "true"},
                      Form{"RequestSigner.Sha1Hex(12) == RequestSigner.Sha1Hex('12')", "true"},
                      Form{"RequestSigner.Sha1Hex('a', {}, 3) == RequestSigner.Sha1Hex('a')", "true"},
                      Form{"RequestSigner.AppendTag(nil) == RequestSigner.AppendTag('')", "true"},
                      Form{"select('#', RequestSigner.AppendTag('x'))", "1"},
                      Form{"RequestSigner.Sha1Hex({})", "bad argument #1 (string expected, got table)", true},
                      Form{"RequestSigner:AppendTag('x')", "bad argument #1 (string expected, got table)", true},
                      Form{"RequestSigner.AppendTag(false)", "bad argument #1 (string expected, got boolean)",
                           true}));

INSTANTIATE_TEST_SUITE_P(
    GameUtility, ScriptArgumentForms,
    ::testing::Values(Form{"type(GameUtility.DataRoot) .. type(GameUtility.PackageRoot)", "stringstring"},
                      Form{"GameUtility.FileExists('/nonexistent/reelhost')", "false"},
                      Form{"GameUtility.FileExists(nil)", "false"},
                      Form{"GameUtility.FileExists()", "false"},
                      Form{"GameUtility.DirectoryExists('/tmp', 1, 2)", "true"},
                      Form{"GameUtility.EnsureDirectory(false)", "bad argument #1 (string expected, got boolean)", true},
                      Form{"GameUtility:FileExists('/tmp')", "bad argument #1 (string expected, got table)", true},
                      Form{"GameUtility.SetPackageRoot({})", "bad argument #1 (string expected, got table)", true},
                      Form{"select('#', GameUtility.ListSubdirectories('/nonexistent/reelhost'))", "0"},
                      Form{"select('#', GameUtility.ListSubdirectories(nil))", "0"},
                      Form{"type(GameUtility.ListSubdirectories('/'))", "table"},
                      Form{"GameUtility.StringMd5(12) == GameUtility.StringMd5('12')", "true"},
                      Form{"GameUtility.StringMd5('a', {}) == GameUtility.StringMd5('a')", "true"},
                      Form{"GameUtility.StringMd5()", "bad argument #1 (string expected, got no value)", true},
                      Form{"GameUtility.ReadText(nil)", "bad argument #1 (string expected, got nil)", true},
                      Form{"GameUtility.GunzipText(nil)", ""},
                      Form{"GameUtility.GunzipText({})", "bad argument #1 (string expected, got table)", true},
                      Form{"GameUtility.StreamingRoot(1) == GameUtility.StreamingRoot()", "true"},
                      Form{"GameUtility.CheckEditorContent('x')", "0"},
                      Form{"GameUtility.DataRoot = 'x'", "GameUtility.DataRoot is read-only", true},
                      Form{"GameUtility.PlatformFolder({}) == GameUtility.PlatformFolder()", "true"},
                      Form{"GameUtility.TextAfterUnderscore('ab_cd', {})", "cd"},
                      Form{"GameUtility.TextAfterUnderscore(12)", "12"},
                      Form{"GameUtility.TextAfterUnderscore()", "bad argument #1 (string expected, got no value)", true},
                      Form{"select('#', GameUtility.Ignore(1, 2))", "0"},
                      Form{"GameUtility.AlwaysTrue(false)", "true"},
                      Form{"type(GameUtility.UnixTimeMillis(5)) .. type(GameUtility.NowString({}))", "numberstring"},
                      Form{"GameUtility.ToInt('7')", "7"},
                      Form{"GameUtility.RandomInt(1.5, 2)", "bad argument #1 (32-bit integer expected)", true},
                      Form{"#GameUtility.GetWorldCorners(nil, {1, 2})", "2"}));

// A chunk that sets a flag and reads it back.
#define SET_AND_READ(flag, value) "(function() BuildFlags." flag " = " value " return BuildFlags." flag " end)()"
INSTANTIATE_TEST_SUITE_P(
    BuildFlags, ScriptArgumentForms,
    ::testing::Values(Form{SET_AND_READ("ResourcesMode", "1"), "true"},
                      Form{SET_AND_READ("ResourcesMode", "nil"), "false"},
                      Form{SET_AND_READ("ResourcesMode", "'x'"), "true"},
                      Form{SET_AND_READ("ExtraText1", "12"), "12"},
                      Form{SET_AND_READ("ExtraText2", "'a'"), "a"},
                      Form{SET_AND_READ("ExtraText1", "{}"), "bad argument #1 (string expected, got table)", true},
                      Form{SET_AND_READ("ExtraText2", "nil"), "bad argument #1 (string expected, got nil)", true},
                      Form{SET_AND_READ("ExtraNumber", "7.9"), "7"},
                      Form{SET_AND_READ("ExtraNumber", "'12'"), "12"},
                      Form{SET_AND_READ("ExtraNumber", "-2^31"), "-2147483648"},
                      Form{SET_AND_READ("ExtraNumber", "2^31"), "bad argument #1 to '__newindex' (32-bit integer expected)", true},
                      Form{SET_AND_READ("ExtraNumber", "0/0"), "bad argument #1 to '__newindex' (32-bit integer expected)", true},
                      Form{SET_AND_READ("ExtraNumber", "{}"), "bad argument #1 to '__newindex' (number expected, got table)", true},
                      Form{SET_AND_READ("ExtraNumber", "'x'"), "bad argument #1 to '__newindex' (number expected, got string)", true},
                      Form{"type(BuildFlags.ClientTag) .. type(BuildFlags.DataFolderPath) .. type(BuildFlags.IsEditor)", "stringstringboolean"},
                      Form{"BuildFlags.ClientTag = 'x'", "BuildFlags.ClientTag is read-only", true},
                      Form{"BuildFlags.IsEditor = true", "BuildFlags.IsEditor is read-only", true}));
#undef SET_AND_READ

INSTANTIATE_TEST_SUITE_P(
    ConnectionHub, ScriptArgumentForms,
    ::testing::Values(Form{"ConnectionHub.ResolveHost('127.0.0.1', {})", "127.0.0.1"},
                      Form{"ConnectionHub.ResolveHost(nil)", "bad argument #1 (string expected, got nil)", true},
                      Form{"ConnectionHub.Instance", "nil"},
                      Form{"ConnectionHub.Instance = 1", "ConnectionHub.Instance is read-only", true}));

INSTANTIATE_TEST_SUITE_P(
    ScriptHost, ScriptArgumentForms,
    ::testing::Values(Form{"ScriptHost.Instance == ScriptHost.Instance and ScriptHost.Instance ~= nil", "true"},
                      Form{"ScriptHost.Instance.gameObject.name", "managers"},
                      Form{"ScriptHost.Instance = 1", "ScriptHost.Instance is read-only", true},
                      Form{"AppBootstrap.Instance", "nil"},
                      Form{"AppBootstrap.Instance = 1", "AppBootstrap.Instance is read-only", true}));

// The members that check their own object and arguments by place: the object as a live one of
// its class, texts as above, numbers and functions by Lua's own checks, further arguments ignored.
// Each message carries the calling line.
#define AT "\"]:1: "
#define HOST "ScriptHost.Instance"
#define NOT_HOST AT "bad argument #1 (ScriptHost expected (a live object))"
INSTANTIATE_TEST_SUITE_P(
    ScriptHostMembers, ScriptArgumentForms,
    ::testing::Values(Form{HOST ":RunChunk('return 1 + 1')", "2"},
                      Form{"select('#', " HOST ":RunChunk('return 1, nil, 3', {}, 4))", "3"},
                      Form{HOST ":RunChunk(12)", AT "unexpected symbol near '12'", true},
                      Form{HOST ".RunChunk(nil, 'return 1')", NOT_HOST, true},
                      Form{HOST ".RunFile({}, 'x')", NOT_HOST, true},
                      Form{"ScriptHost.RunChunk(GameObject.New('x').transform, 'return 1')", NOT_HOST, true},
                      Form{HOST ":RunChunk()", AT "bad argument #2 (string expected, got no value)", true},
                      Form{HOST ":RunFile({})", AT "bad argument #2 (string expected, got table)", true},
                      Form{"(function() function G_twice(a, b) return a * 2, b end return " HOST ":CallGlobal('G_twice', 4, 'x') end)()", "8"},
                      Form{"select(2, (function() function G_pair(a, b) return a, b end return " HOST ":CallGlobal('G_pair', 4, 'x', 5) end)())", "x"},
                      Form{"select('#', " HOST ":CallGlobal('NoSuchGlobal', 1))", "0"},
                      Form{HOST ":CallGlobal(nil)", AT "bad argument #2 (string expected, got nil)", true},
                      Form{HOST ".CallGlobal(5, 'x')", NOT_HOST, true},
                      Form{"select('#', " HOST ":CreateInstance('NoClass', 5))", "0"},
                      Form{"select('#', " HOST ":CreateInstance('NoClass', GameObject.New('i'), 1))", "0"},
                      Form{HOST ":CreateInstance()", AT "bad argument #2 (string expected, got no value)", true},
                      Form{HOST ".Init(1)", NOT_HOST, true},
                      Form{"type(" HOST ":GetState())", "thread"},
                      Form{"type(" HOST ":GetState(1, 2))", "thread"},
                      Form{HOST ".GetState()", NOT_HOST, true},
                      Form{HOST ":OnSceneLoaded(nil, 0)", AT "Scene expected, got nil", true},
                      Form{HOST ":OnSceneLoaded()", AT "Scene expected, got no value", true},
                      Form{HOST ":OnSceneLoaded(SceneManager.GetActiveScene(), 'x')",
                           AT "bad argument #2 to 'OnSceneLoaded' (number expected, got string)", true},
                      Form{HOST ":OnSceneLoaded(SceneManager.GetActiveScene())",
                           AT "bad argument #2 to 'OnSceneLoaded' (number expected, got no value)", true},
                      Form{"select('#', " HOST ":OnSceneLoaded(SceneManager.GetActiveScene(), 0, {}))", "0"},
                      Form{"select('#', " HOST ":CollectGarbage(1))", "0"},
                      // Once "C++ exception", without the line: the object is checked as in the others.
                      Form{HOST ".CollectGarbage({})", NOT_HOST, true},
                      Form{HOST ".UnloadScriptBundles(false)", NOT_HOST, true},
                      Form{"select('#', " HOST ":UnloadScriptBundles(1, 2))", "0"}));
#undef NOT_HOST
#undef HOST

#define HUB "(function() local go = GameObject.New('hub') return go:AddComponent('ConnectionHub') end)()"
#define NOT_HUB AT "bad argument #1 (ConnectionHub expected (a live object))"
INSTANTIATE_TEST_SUITE_P(
    ConnectionHubMembers, ScriptArgumentForms,
    ::testing::Values(Form{"select('#', " HUB ":CloseSlot1(1, 2))", "0"},
                      Form{"select('#', " HUB ":SendSlot3(7, 12))", "0"},
                      Form{"select('#', " HUB ":SendSlot1('7', 'body', {}))", "0"},
                      Form{HUB ":SendSlot2(7, nil, {})", AT "A packet needs a body.", true},
                      Form{HUB ":SendSlot1('x')", AT "bad argument #1 to 'SendSlot1' (number expected, got string)", true},
                      Form{HUB ":SendSlot1()", AT "bad argument #1 to 'SendSlot1' (number expected, got no value)", true},
                      Form{HUB ":SendSlot1(7, {})", AT "bad argument #3 (string expected, got table)", true},
                      Form{HUB ".CloseSlot1(nil)", NOT_HUB, true},
                      Form{HUB ".RequestCloseSlot3(GameObject.New('x'))", NOT_HUB, true},
                      Form{"ConnectionHub.SendSlot1(1, 2)", NOT_HUB, true},
                      Form{HUB ":ConnectSlot1(nil, 1)", AT "bad argument #2 (string expected, got nil)", true},
                      Form{HUB ":ConnectSlot2('127.0.0.1', 'p')", AT "bad argument #2 to 'ConnectSlot2' (number expected, got string)", true},
                      Form{HUB ":ConnectSlot2('127.0.0.1', 1.5, {})",
                           AT "bad argument #3 to 'ConnectSlot2' (function expected, got table)", true},
                      Form{HUB ":ConnectSlot3('127.0.0.1', 1, nil, 5)",
                           AT "bad argument #4 to 'ConnectSlot3' (function expected, got number)", true}));
#undef NOT_HUB
#undef HUB

#define COMP                                                                                     \
  "(function() _G.Widget = {sum = function(self, a, b) return a + b, 'sum' end} "                 \
  "_G.CreateInstance = function(name) return setmetatable({}, {__index = _G[name]}) end "        \
  "return LuaComponent.Add(GameObject.New('w'), 'Widget') end)()"
INSTANTIATE_TEST_SUITE_P(
    LuaComponentMembers, ScriptArgumentForms,
    ::testing::Values(Form{COMP ":CallLuaArgs('sum', 2, 3)", "5"},
                      Form{"select('#', " COMP ":CallLuaArgs('sum', 2, 3))", "2"},
                      Form{"select('#', " COMP ":CallLuaArgs('missing', 2, 3))", "0"},
                      Form{COMP ":CallLuaArgs()", AT "bad argument #2 (string expected, got no value)", true},
                      Form{COMP ":CallLuaArgs({})", AT "bad argument #2 (string expected, got table)", true},
                      Form{COMP ".CallLuaArgs(1, 'sum')", AT "bad argument #1 (LuaComponent expected (a live object))", true}));
#undef COMP

#define GO "GameObject.New('g')"
INSTANTIATE_TEST_SUITE_P(
    GameUtilityChecks, ScriptArgumentForms,
    ::testing::Values(Form{"GameUtility.ToInt(7.9)", "8"},
                      Form{"GameUtility.ToInt()", "0"},
                      Form{"GameUtility.ToInt(true)", "1"},
                      Form{"GameUtility.ToRoundedFloat('2.5', {})", "2.5"},
                      Form{"GameUtility.ToInt({})", AT "Unable to cast object of type 'table' to an Int32.", true},
                      Form{"GameUtility.ToLong(function() end)", AT "Unable to cast object of type 'function' to an Int64.", true},
                      Form{"GameUtility.ToRoundedFloat(" GO ")", AT "Unable to cast object of type 'GameObject' to a Single.", true},
                      Form{"GameUtility.ToInt(" GO ".transform)", AT "Unable to cast object of type 'Transform' to an Int32.", true},
                      Form{"GameUtility.ToInt(coroutine.create(print))", AT "Unable to cast object of type 'thread' to an Int32.", true},
                      Form{"GameUtility.Random(1, 1)", "1"},
                      Form{"GameUtility.RandomFloat('1', 2)", AT "bad argument #1 (number expected)", true},
                      Form{"GameUtility.RandomFloat(1)", AT "bad argument #2 (number expected)", true},
                      Form{"GameUtility.RandomInt(3, 3, {})", "3"},
                      Form{"GameUtility.RandomInt(1, 2^40)", AT "bad argument #2 (32-bit integer expected)", true},
                      Form{"GameUtility.RandomInt(1)", AT "bad argument #2 (number expected)", true},
                      Form{"GameUtility.FindChild(5, 'x')", AT "bad argument #1 (Transform or GameObject expected)", true},
                      Form{"GameUtility.FindChild(" GO ", nil)", AT "bad argument #2 (string expected, got nil)", true},
                      Form{"GameUtility.FindChild(" GO ", 'x', 1)", "nil"},
                      Form{"GameUtility.FindSibling(" GO ".transform, 'g')", AT "'g' has no parent to find a sibling under", true},
                      Form{"select('#', GameUtility.DestroyChildren(nil))", "0"},
                      Form{"GameUtility.DestroyChildren({})", AT "bad argument #1 (Transform expected (a live object))", true},
                      Form{"GameUtility.DestroyChildren(" GO ")", AT "bad argument #1 (Transform expected (a live object))", true},
                      Form{"GameUtility.SetCanvasOrder(nil, 1)", AT "bad argument #1 (GameObject expected (a live object))", true},
                      Form{"GameUtility.SetCanvasOrder(" GO ", 1.5)", AT "bad argument #2 (32-bit integer expected)", true},
                      Form{"GameUtility.RemoveCanvas(5)", AT "bad argument #1 (GameObject expected (a live object))", true},
                      Form{"GameUtility.AddDropdownOption(" GO ", 'x')", AT "bad argument #1 (Dropdown expected (a live object))", true},
                      Form{"GameUtility.ClearDropdownOptions()", AT "bad argument #1 (Dropdown expected (a live object))", true},
                      Form{"GameUtility.SetDragThreshold('x')", AT "bad argument #1 (number expected)", true},
                      Form{"GameUtility.GetWorldCorners(nil, 5)", AT "bad argument #2 (table of Vector3 expected)", true},
                      Form{"GameUtility.GetWorldCorners({}, {})", AT "bad argument #1 (RectTransform expected (a live object))", true},
                      Form{"GameUtility.ListSubdirectories({})", AT "bad argument #1 (string expected, got table)", true},
                      Form{"GameUtility.CallScriptFunction(nil)", AT "bad argument #1 (string expected, got nil)", true},
                      Form{"GameUtility.CallScriptFunction('T', {})", AT "bad argument #2 (string expected, got table)", true},
                      Form{"select('#', GameUtility.CallScriptFunction('NoTable', 'f', 1))", "0"},
                      Form{"(function() _G.Calc = {twice = function(a) return a * 2, 'x' end} "
                           "local r = GameUtility.CallScriptFunction('Calc', 'twice', 4) return #r .. r[1] .. r[2] end)()", "28x"}));
#undef GO
#undef AT

}  // namespace
