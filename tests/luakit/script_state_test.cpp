#include <gtest/gtest.h>

#include "engine/Behaviour.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "luakit/Lua.h"
#include "luakit/ScriptLooper.h"
#include "luakit/ScriptState.h"

using namespace luakit;

namespace {
double Num(const ScriptValue& v) { return std::get<double>(v); }

// A bound C++ class of the kind the host registers.
struct Counter : engine::Behaviour {
  static constexpr std::string_view kTypeName = "CounterForTest";
  std::string_view TypeName() const override { return kTypeName; }
  int value = 0;
};

void BindCounter(lua_State* L) {
  RegisterTypeName(L, "CounterForTest", "Counter");
  ClassBinder(L, "Counter", "Behaviour")
      .Method("Add", [](lua_State* L) {
        return Guard(L, [&] {
          auto& c = CheckObject<Counter>(L, 1);
          if (lua_gettop(L) > 2) throw std::invalid_argument("Add takes one number");
          c.value += static_cast<int>(luaL_checkinteger(L, 2));
          lua_pushinteger(L, c.value);
          return 1;
        });
      })
      .Var("value", [](lua_State* L) { lua_pushinteger(L, CheckObject<Counter>(L, 1).value); return 1; })
      .Static("Make", [](lua_State* L) {
        return Guard(L, [&] {
          auto go = engine::GameObject::New("counter");
          PushObject(L, go->AddComponent<Counter>().get());
          return 1;
        });
      });
}
}  // namespace

TEST(ScriptState, ChunkCallsARegisteredClassAndGetsResults) {
  engine::Player player;
  ScriptState state({.reader = nullptr, .openNativeModules = nullptr, .registerClasses = BindCounter});
  auto r = state.RunChunk("local c = Counter.Make(); c:Add(2); return c:Add(3), c.value, c.gameObject.name, 'x\\0y', true");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(Num(r[0]), 5);
  EXPECT_EQ(Num(r[1]), 5);
  EXPECT_EQ(std::get<std::string>(r[2]), "counter");
  EXPECT_EQ(std::get<std::string>(r[3]), std::string("x\0y", 3));
  EXPECT_EQ(std::get<bool>(r[4]), true);
}

TEST(ScriptState, ErrorsLeaveTheStackAsItWasAndCarryTheMessage) {
  engine::Player player;
  ScriptState state({.reader = nullptr, .openNativeModules = nullptr, .registerClasses = BindCounter});
  lua_State* L = state.L();
  int top = lua_gettop(L);
  std::vector<std::string> hooked;
  SetScriptErrorHook([&](const ScriptError& e) { hooked.push_back(e.what()); });
  EXPECT_THROW(state.RunChunk("error('boom')"), ScriptError);
  EXPECT_EQ(lua_gettop(L), top);
  try {
    state.RunChunk("local c = Counter.Make(); c:Add(1, 2)");  // a C++ exception becomes a Lua error
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("Add takes one number"), std::string::npos);
    EXPECT_NE(e.stack().find("stack traceback"), std::string::npos);
  }
  EXPECT_THROW(state.RunChunk("Counter.Make():Add('nope')"), ScriptError);
  EXPECT_THROW(state.RunChunk("syntax error here"), ScriptError);
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_EQ(hooked.size(), 4u);
  SetScriptErrorHook(nullptr);
}

TEST(ScriptState, TableGetHonoursMetatablesAndConversions) {
  engine::Player player;
  ScriptState state;
  state.RunChunk(R"(
    Base = { Greet = function(self) return 'hi ' .. self.name end }
    Base.__index = Base
    obj = setmetatable({ name = 'bob', n = 3, [1] = 'one' }, Base)
    broken = setmetatable({}, { __index = function() error('no such field') end })
  )");
  auto obj = state.GetTable("obj");
  ASSERT_TRUE(obj.IsAlive());
  auto greet = std::get<ScriptFunctionRef>(obj.Get("Greet"));
  EXPECT_EQ(std::get<std::string>(greet.Call(obj, {}).at(0)), "hi bob");
  EXPECT_EQ(Num(obj.Get("n")), 3);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(obj.Get("missing")));
  auto map = obj.ToEntries().ToTextMap();
  EXPECT_EQ(map.size(), 2u);  // the numeric key is skipped
  EXPECT_EQ(map["n"], "3");
  int top = lua_gettop(state.L());
  EXPECT_THROW(state.GetTable("broken").Get("x"), ScriptError);
  EXPECT_EQ(lua_gettop(state.L()), top);
  state.RunChunk("holes = { a = 1 }");
  auto holes = state.GetTable("holes");
  holes.Set("b", std::monostate{});
  EXPECT_EQ(holes.ToEntries().ToObjectMap().size(), 1u);
  EXPECT_FALSE(state.GetFunction("nope.nothing", false).IsAlive());
}

TEST(ScriptState, ReferencesAreNeverCalledOnceDisposedOrTheirStateIsGone) {
  engine::Player player;
  ScriptFunctionRef kept;
  {
    ScriptState state;
    state.RunChunk("calls = 0; function f() calls = calls + 1; return calls end");
    auto f = state.GetFunction("f");
    EXPECT_EQ(Num(f.Call().at(0)), 1);
    auto copy = f;
    copy.Dispose();
    EXPECT_FALSE(f.IsAlive());
    EXPECT_TRUE(f.Call().empty());
    kept = state.GetFunction("f");
    EXPECT_TRUE(kept.IsAlive());
  }
  EXPECT_FALSE(kept.IsAlive());
  EXPECT_TRUE(kept.Call().empty());
  kept.Dispose();
}

TEST(ScriptState, EngineObjectsReadNilOnceDestroyedAndPrintGoesToTheLog) {
  struct Capture : engine::ILogHandler {
    std::vector<std::string> lines;
    void LogMessage(engine::LogType, std::string_view m, const engine::Object*) override { lines.emplace_back(m); }
    void LogException(const std::exception& e, const engine::Object*) override { lines.emplace_back(e.what()); }
  };
  auto log = std::make_shared<Capture>();
  engine::Player player;
  engine::Debug::SetLogHandler(log);
  ScriptState state;
  state.RunChunk("go = GameObject.New('box'); print('made', go.name, 1.5)");
  auto go = engine::GameObject::Find("box");
  ASSERT_TRUE(go);
  engine::Object::DestroyImmediate(go.get());
  auto r = state.RunChunk("return go == nil, GameObject.Find('box')");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(r.at(1)));
  EXPECT_THROW(state.RunChunk("return go.name"), ScriptError);
  EXPECT_EQ(log->lines.at(0), "made\tbox\t1.5");
  engine::Debug::SetLogHandler(nullptr);
}

TEST(ScriptLooper, RaisesUpdateEventsEachFrame) {
  engine::Player player;
  ScriptState state;
  state.Start();
  state.RunChunk("ticks = 0; UpdateBeat:Add(function(dt) ticks = ticks + 1 end)");
  auto looper = engine::GameObject::New("looper")->AddComponent<ScriptLooper>();
  looper->SetState(state);
  for (int i = 0; i < 3; ++i) player.Step();
  EXPECT_EQ(Num(state.RunChunk("return ticks").at(0)), 3);
}
