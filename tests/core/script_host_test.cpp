#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/native/ProtoImporter.h"
#include "core/script/ScriptHost.h"
#include "core/script/ScriptTableOwner.h"
#include "core/utility/HostHooks.h"
#include "engine/Behaviour.h"
#include "engine/Player.h"
#include "luakit/Lua.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/TempDir.h"

using core::ScriptHost;
namespace fs = std::filesystem;

namespace {
// Points the process-wide schema importer (and PROTO_PATH) at a folder, forgetting earlier schemas.
void UseProtoRoot(const fs::path& root) {
  setenv("PROTO_PATH", root.c_str(), 1);
  auto& importer = core::ProtoImporter::Instance();
  importer.ClearMappings();
  importer.MapPath("", root.string());
  importer.Clean();
}

// A component with a Lua table, as the bound components are.
class TableHolder : public engine::Behaviour, public core::ScriptTableOwner {
 public:
  luakit::ScriptTableRef table;
  luakit::ScriptTableRef GetTable() const override { return table; }
};

struct HostFixture : ::testing::Test {
  reelhost::test::TempDir dir;
  std::shared_ptr<reelhost::test::CaptureLog> log = std::make_shared<reelhost::test::CaptureLog>();
  std::unique_ptr<engine::Player> player;
  engine::Ref<ScriptHost> host;

  void SetUp() override {
    fs::create_directories(dir.path / "Lua");
    std::ofstream(dir.path / "Lua/Main.lua") << R"(
      seen = {}
      function CreateInstance(className, go) return { class = className, go = go } end
      function OnSceneLoaded(scene, mode) seen[#seen + 1] = scene.name .. ':' .. scene.buildIndex .. ':' .. mode end
    )";
    std::ofstream(dir.path / "Lua/msg.proto") << "syntax = \"proto3\"; message Ping { int32 n = 1; }";
    engine::PlayerConfig c;
    c.application.platform = engine::RuntimePlatform::OSXEditor;
    c.application.dataPath = dir.path.string();
    c.application.persistentDataPath = (dir.path / "docs").string();
    player = std::make_unique<engine::Player>(c);
    engine::Debug::SetLogHandler(log);
    core::HostHooks::subsystemClasses.Install([](lua_State*) {});  // the core alone, on purpose
    host = engine::GameObject::New("host")->AddComponent<ScriptHost>();
    host->Init();
    host->RunFile("Main");
  }
  void TearDown() override {
    player.reset();
    core::HostHooks::subsystemClasses.Reset();
    engine::Debug::SetLogHandler(nullptr);
  }
  luakit::ScriptValue Eval(const std::string& expr) { return host->RunChunk("return " + expr).at(0); }
};
}  // namespace

TEST_F(HostFixture, OpensBothJsonModulesStructAndPb) {
  EXPECT_EQ(std::get<std::string>(Eval("require('cjson').encode({1, 2})")), "[1,2]");
  EXPECT_EQ(std::get<bool>(Eval("require('cjson.safe').decode('{') == nil")), true);
  EXPECT_EQ(std::get<double>(Eval("struct.size('<i4')")), 4);
  EXPECT_EQ(std::get<std::string>(Eval("type(pb.load)")), "function");
}

TEST_F(HostFixture, ProtoLoaderImportsOnlyWithOneNameArgument) {
  UseProtoRoot(dir.path / "Lua");
  host->RunChunk("pb.load()");
  host->RunChunk("pb.load('a', 'b')");
  host->RunChunk("pb.load({})");
  EXPECT_EQ(log->CountContaining("pb.load expects"), 3u);
  host->RunChunk("pb.load('msg.proto')");
  EXPECT_EQ(std::get<std::string>(Eval("type(pb.new('Ping'))")), "userdata");
}

TEST_F(HostFixture, CallGlobalOfAnUnknownNameReturnsNone) {
  EXPECT_FALSE(host->CallGlobal("NoSuchFunction"));
  EXPECT_EQ(log->CountContaining("ScriptHost.CallGlobal: no Lua function NoSuchFunction"), 1u);
  auto r = host->CallGlobal("CreateInstance", {std::string("Shop"), std::monostate{}});
  ASSERT_TRUE(r);
  EXPECT_EQ(std::get<std::string>(std::get<luakit::ScriptTableRef>(r->at(0)).Get("class")), "Shop");
}

TEST_F(HostFixture, GameObjectsReachScriptsByThePushRule) {
  auto plain = engine::GameObject::New("plain");
  auto bound = engine::GameObject::New("bound");
  auto holder = bound->AddComponent<TableHolder>();
  holder->table = std::get<luakit::ScriptTableRef>(host->RunChunk("return { tag = 'lua side' }").at(0));
  auto unbound = engine::GameObject::New("unbound")->AddComponent<TableHolder>();  // no table: userdata
  auto results = host->CreateInstance("X", bound.get());
  auto made = std::get<luakit::ScriptTableRef>(results.at(0));
  auto go = made.Get("go");
  ASSERT_TRUE(std::holds_alternative<luakit::ScriptTableRef>(go));
  EXPECT_EQ(std::get<std::string>(std::get<luakit::ScriptTableRef>(go).Get("tag")), "lua side");
  auto other = std::get<luakit::ScriptTableRef>(host->CreateInstance("X", unbound->gameObject().get()).at(0));
  EXPECT_EQ(std::get<engine::Ref<engine::Object>>(other.Get("go")).get(), unbound->gameObject().get());
  engine::Object::DestroyImmediate(plain.get());
  auto gone = std::get<luakit::ScriptTableRef>(host->CreateInstance("X", nullptr).at(0));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(gone.Get("go")));
  holder->table.Dispose();
  auto disposed = std::get<luakit::ScriptTableRef>(host->CreateInstance("X", bound.get()).at(0));
  EXPECT_TRUE(std::holds_alternative<engine::Ref<engine::Object>>(disposed.Get("go")));
}

TEST_F(HostFixture, SceneLoadsReachTheScripts) {
  player->scenes().Register("Boot", [] {});
  player->scenes().Register("Lobby", [] {});
  engine::Object::DontDestroyOnLoad(host->gameObject().get());
  engine::SceneManager::LoadScene("Lobby");
  player->Step();
  EXPECT_EQ(std::get<std::string>(Eval("table.concat(seen, ',')")), "Lobby:1:0");
}

TEST_F(HostFixture, DestroyDisposesTheStateAndItsReferences) {
  auto f = host->GetState()->GetFunction("CreateInstance");
  ASSERT_TRUE(f.IsAlive());
  engine::Object::DestroyImmediate(host.get());
  EXPECT_FALSE(f.IsAlive());
  EXPECT_EQ(ScriptHost::Instance(), nullptr);
}

TEST(NativeScriptBridgeProto, DevicePathImportsPackagedSchemasWithoutDefiningThemTwice) {
  reelhost::test::TempDir dir;
  fs::create_directories(dir.path / "proto/msg");
  const std::string common = "syntax = \"proto3\"; package demo; message Coin { int32 n = 1; }";
  const std::string login =
      "syntax = \"proto3\"; package demo; import \"msg/common.proto\"; message Login { Coin coin = 1; }";
  // As the packer writes them: each schema under its plain name and with the asset suffix.
  for (auto [name, text] : {std::pair{"msg/common.proto", common}, std::pair{"msg/login.proto", login}}) {
    std::ofstream(dir.path / "proto" / name) << text;
    std::ofstream(dir.path / "proto" / (std::string(name) + ".bytes")) << text;
  }
  std::ofstream(dir.path / "proto/only.proto.bytes") << "syntax = \"proto3\"; package demo; message Only { int32 n = 1; }";
  UseProtoRoot(dir.path / "proto");
  engine::PlayerConfig c;
  c.application.platform = engine::RuntimePlatform::IPhonePlayer;
  c.application.temporaryCachePath = dir.path.string();
  engine::Player player(c);
  auto host = engine::GameObject::New("host")->AddComponent<ScriptHost>();
  host->RunChunk("pb.load('msg/common.proto'); pb.load('msg/login.proto'); pb.load('only.proto')");
  auto r = host->RunChunk("return type(pb.new('demo.Login')), type(pb.new('demo.Coin')), type(pb.new('demo.Only'))");
  for (const auto& v : r) EXPECT_EQ(std::get<std::string>(v), "userdata");
  unsetenv("PROTO_PATH");
}

// A pb.load whose file is not there is one warning line naming the file looked for; a file that
// is there but does not import is left to the importer's own lines.
TEST_F(HostFixture, ProtoLoaderNamesTheFileItDidNotFind) {
  UseProtoRoot(dir.path / "Lua");
  std::ofstream(dir.path / "Lua/broken.proto") << "syntax = nonsense";
  auto warnings = [&] {
    std::vector<std::string> out;
    for (const auto& line : log->Lines())
      if (line.type == engine::LogType::Warning) out.push_back(line.text);
    return out;
  };
  host->RunChunk("pb.load('msg.proto'); pb.load('broken.proto'); pb.load('none/spin.proto'); pb.load('../up.proto')");
  core::ProtoImporter::Instance().ClearMappings();
  host->RunChunk("pb.load('other.proto')");
  EXPECT_EQ(warnings(), (std::vector<std::string>{
                            "pb.load('none/spin.proto'): no schema file '" + (dir.path / "Lua/none/spin.proto").string() +
                                "'; names are relative to the game's schema folder 'Lua/Proto'",
                            "pb.load('../up.proto'): no schema folder maps '../up.proto' (a name is a relative path "
                            "without '.' or '..' parts)",
                            "pb.load('other.proto'): no schema folder is mapped (pb.cleanProto removed it; pb.mapPath "
                            "adds one)"}));
  UseProtoRoot(dir.path / "Lua");
  unsetenv("PROTO_PATH");
}

// The 81-character rule counts characters as the engine's strings do: UTF-16 code units.
TEST(ScriptHostErrors, LongErrorsAreCountedInUtf16Units) {
  struct Case {
    std::string message;
    bool reportable;
  };
  const std::string alef = "\xD8\xA7";        // one unit, two bytes
  const std::string emoji = "\xF0\x9F\x8E\xB0";  // two units (a surrogate pair), four bytes
  auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const Case cases[] = {
      {std::string(80, 'x'), false},
      {std::string(81, 'x'), true},
      {times(alef, 80), false},  // 160 bytes, 80 characters
      {times(alef, 81), true},
      {times(emoji, 40), false},  // 80 units
      {times(emoji, 40) + "x", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptHost::IsReportable(c.message), c.reportable) << c.message.size();
  EXPECT_EQ(ScriptHost::Utf16Length(times(emoji, 2) + alef + "a"), 6u);
}

// Every operation of the host is a function for scripts too.
TEST_F(HostFixture, InitGetStateAndOnSceneLoadedAreScriptFunctions) {
  host->RunChunk(R"(
    local host = ScriptHost.Instance
    host:Init()  -- started already: nothing changes
    host:OnSceneLoaded(SceneManager.GetActiveScene(), LoadSceneMode.Additive)
  )");
  EXPECT_EQ(Eval("type(ScriptHost.Instance:GetState())").ToStringView(), "thread");
  EXPECT_EQ(Eval("#seen").ToNumber(), 1);
  EXPECT_EQ(Eval("seen[1]:sub(-2)").ToStringView(), ":1");
  EXPECT_EQ(host->gameObject()->GetComponents<luakit::ScriptLooper>().size(), 1u);
}

// The exit status counts the errors no script caught: a callback's error that the calling script
// catches with pcall is logged but not counted; one that nothing catches counts once.
TEST_F(HostFixture, OnlyErrorsNoScriptCaughtAreCounted) {
  struct Case {
    const char* name;
    const char* chunk;
    int counted;
  };
  const Case cases[] = {
      {"EchoTextCaught", "pcall(ManagerAccess.EchoText, 'abc', function() error('boom in echo') end)", 0},
      {"EchoBytesCaught", "pcall(ManagerAccess.EchoBytes, 'abc', function() error('boom in bytes') end)", 0},
      {"CallScriptFunctionCaught",
       "T = { f = function() error('boom in f') end }; pcall(GameUtility.CallScriptFunction, 'T', 'f')", 0},
      {"NestedCaught",
       "T = { f = function() error('boom deep') end }\n"
       "pcall(ManagerAccess.EchoText, 'x', function() GameUtility.CallScriptFunction('T', 'f') end)",
       0},
      {"CaughtInsideTheCallback",
       "ManagerAccess.EchoText('x', function() pcall(GameUtility.CallScriptFunction, 'T', 'f') end)", 0},
      {"EchoTextUncaught", "ManagerAccess.EchoText('abc', function() error('boom uncaught') end)", 1},
      {"NestedUncaught",
       "T = { f = function() error('boom deep uncaught') end }\n"
       "ManagerAccess.EchoText('x', function() GameUtility.CallScriptFunction('T', 'f') end)",
       1},
      {"PlainLuaUncaught", "error('plain')", 1},
  };
  for (const auto& c : cases) {
    ScriptHost::ResetScriptErrorCount();
    const size_t logged = log->Lines().size();
    try {
      host->RunChunk(c.chunk);
    } catch (const luakit::ScriptError&) {
    }
    EXPECT_EQ(ScriptHost::ScriptErrorCount(), c.counted) << c.name;
    bool errorLogged = false;
    for (size_t i = logged; i < log->Lines().size(); ++i)
      errorLogged = errorLogged || log->Lines()[i].type == engine::LogType::Error;
    EXPECT_TRUE(errorLogged) << c.name << ": every script error is logged, caught or not";
  }
  ScriptHost::ResetScriptErrorCount();
}
