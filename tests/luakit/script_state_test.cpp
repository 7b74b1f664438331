#include "luakit/ScriptState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/Behaviour.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "luakit/Binder.h"
#include "luakit/Lua.h"
#include "luakit/ScriptLooper.h"
#include "luakit/ScriptTableEntries.h"
#include "tests/support/TempDir.h"
#include "tests/luakit/LuaRun.h"
#include "tests/luakit/Support.h"

using namespace luakit;
using luakittest::ErrorCapture;
using luakittest::ErrorOf;
using luakittest::LogCapture;
using reelhost::test::TempDir;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Scripts from a map, counting reads.
class MapReader : public IScriptReader {
 public:
  std::map<std::string, std::string> files;
  std::vector<std::string> reads;
  // The name is recorded as it was asked for, before the suffix is stripped and even when the
  // lookup misses. With the suffix gone, 'Main.lua' finds the key 'Main'. An empty optional means
  // there is no such script, which differs from a script with empty text.
  std::optional<std::string> Read(std::string_view name) override {
    reads.emplace_back(name);
    auto it = files.find(StripScriptSuffix(name));
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  void AddSearchPath(const std::string&) override {}
  // This text has to reach the script's own error message, which the require('gone') and
  // dofile('gone') checks look for.
  std::string NotFoundMessage(std::string_view name) override {
    return "no script '" + std::string(name) + "' in the map";
  }
};

TEST(ScriptState, ChunkResultsConvertInOrder) {
  ScriptState state;
  // The doubled backslash leaves the escape for Lua to decode, so the chunk text has no zero byte
  // but the result does: three bytes, a, zero, b. The nil keeps its place, so there are seven
  // results.
  auto r = state.RunChunk("return 1, 2.5, 'a\\0b', true, nil, {x = 3}, function() return 7 end");
  ASSERT_EQ(r.size(), 7u);
  EXPECT_TRUE(r[0].IsNumber());
  EXPECT_EQ(r[0].ToNumber(), 1.0);
  EXPECT_EQ(r[1].ToNumber(), 2.5);
  EXPECT_EQ(r[2].ToStringView(), std::string_view("a\0b", 3));
  EXPECT_TRUE(r[3].IsBool() && r[3].ToBool());
  EXPECT_TRUE(r[4].IsNil());
  ASSERT_TRUE(r[5].IsTable());
  EXPECT_EQ(r[5].ToTable().Get("x").ToNumber(), 3);
  ASSERT_TRUE(r[6].IsFunction());
  EXPECT_EQ(r[6].ToFunction().Call().at(0).ToNumber(), 7);
  EXPECT_EQ(state.GetTop(), 0);
}

TEST(ScriptState, FailuresRaiseScriptErrorWithStackAndLeaveTheStackAsItWas) {
  ScriptState state;
  // Two named functions, one calling the other, give the traceback check at the end two frames to
  // look for.
  state.RunChunk("function deep() error('deep trouble') end function outer() deep() end");
  // The rows cover errors while running, while loading, and while turning an error object into
  // text. The message is matched as a fragment because Lua may put the chunk position before it.
  struct Case {
    const char* chunk;
    const char* message;
  } cases[] = {
      {"outer()", "deep trouble"},
      {"local x = nil; return x.y", "attempt to index"},
      {"return 1 +", "unexpected symbol"},  // a load error
      {"error(setmetatable({}, {__tostring = function() return 'custom' end}))", "custom"},
      {"error({})", "error object is a table value"},
      // An error object whose own conversion fails still gives a line, with both errors.
      {"error(setmetatable({}, {__tostring = function() error('bad tostring', 0) end}))", "bad tostring"},
      {"error(setmetatable({}, {__tostring = function() return {} end}))", "error object is a table value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chunk);
    state.Push(ScriptValue(5.0));  // something the caller had on the stack
    try {
      state.RunChunk(c.chunk);
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
      EXPECT_THAT(e.message(), HasSubstr(c.message));
      EXPECT_EQ(std::string(e.what()), e.message());
    }
    EXPECT_EQ(state.GetTop(), 1);
    EXPECT_EQ(state.ValueAt(1).ToNumber(), 5);
    // Takes the 5 off again so the next row also starts from an empty stack and its height check
    // of 1 holds.
    state.SetTop(0);
  }
  try {
    state.RunChunk("outer()");
  } catch (const ScriptError& e) {
    // A traceback must be taken before the failing frames unwind; afterwards neither deep nor
    // outer could be named.
    EXPECT_THAT(e.stackText(), HasSubstr("stack traceback"));
    EXPECT_THAT(e.stackText(), HasSubstr("deep"));
    EXPECT_THAT(e.stackText(), HasSubstr("outer"));
  }
}

TEST(ScriptState, TheHookSeesEachRaisedError) {
  ErrorCapture capture;
  ScriptState state;
  // Level 0 tells Lua not to add a position, so the message can be compared exactly.
  EXPECT_THROW(state.RunChunk("error('first', 0)"), ScriptError);
  EXPECT_THROW(state.RunChunk("error('second', 0)"), ScriptError);
  ASSERT_EQ(capture.errors.size(), 2u);
  EXPECT_EQ(capture.errors[0].message(), "first");
  EXPECT_EQ(capture.errors[1].message(), "second");
}

TEST(ScriptState, FilesAndRequireGoThroughTheSearchPaths) {
  TempDir dir;
  dir.Write("a/b.lua", "return 42");
  dir.Write("mod.lua", "count = (count or 0) + 1; return { n = count }");
  dir.Write("ui/shop/view.lua", "return 'view'");
  ScriptState state;
  // The name replaces the question mark, so 'a/b' is looked for as a/b.lua under the temporary
  // folder.
  state.AddSearchPath(dir.str() + "/?.lua");
  state.AddSearchPath(dir.str() + "/?.lua");  // once only
  EXPECT_EQ(state.RunFile("a/b").at(0).ToNumber(), 42);
  // The suffix has to come off before the name goes into the pattern, or this would look for
  // a/b.lua.lua.
  EXPECT_EQ(state.RunFile("a/b.lua").at(0).ToNumber(), 42);
  // require turns dots into slashes, so ui.shop.view finds ui/shop/view.lua.
  EXPECT_EQ(state.RunChunk("return require('ui.shop.view')").at(0).ToStringView(), "view");
  // The second require is answered from package.loaded without running mod.lua again. The check
  // reads the second result, count, which a rerun would have raised to 2.
  EXPECT_EQ(state.RunChunk("local m = require('mod'); require('mod'); return m.n, count").at(1).ToNumber(), 1);
  EXPECT_EQ(state.RunChunk("return dofile('a/b')").at(0).ToNumber(), 42);
  EXPECT_EQ(state.RunChunk("return loadfile('a/b')()").at(0).ToNumber(), 42);
  // One entry with its closing semicolon, although the same path was added twice.
  EXPECT_EQ(state.RunChunk("return package.path").at(0).ToStringView(), dir.str() + "/?.lua;");

  try {
    state.RunFile("missing/thing");
    ADD_FAILURE();
  } catch (const ScriptError& e) {
    EXPECT_THAT(e.message(), HasSubstr("missing/thing"));
    EXPECT_THAT(e.message(), HasSubstr(dir.str() + "/missing/thing.lua"));
  }
  EXPECT_THAT(ErrorOf(state, "require('nope.nothing')"), HasSubstr("nope/nothing"));
  EXPECT_EQ(state.GetTop(), 0);
}

TEST(ScriptState, ACustomReaderServesRunFileRequireAndDofile) {
  auto reader = std::make_shared<MapReader>();
  reader->files["Main"] = "return 'main'";
  reader->files["lib/util"] = "return { twice = function(x) return 2 * x end }";
  reader->files["bad"] = "return +";
  ScriptState state;
  state.SetReader(reader);
  EXPECT_EQ(state.RunFile("Main.lua").at(0).ToStringView(), "main");
  EXPECT_EQ(state.RunChunk("return require('lib.util').twice(4)").at(0).ToNumber(), 8);
  EXPECT_EQ(state.RunChunk("return dofile('Main')").at(0).ToStringView(), "main");
  EXPECT_THAT(ErrorOf(state, "require('gone')"), HasSubstr("no script 'gone' in the map"));
  EXPECT_THAT(ErrorOf(state, "dofile('gone')"), HasSubstr("no script 'gone' in the map"));
  EXPECT_THAT(ErrorOf(state, "require('bad')"), HasSubstr("bad.lua"));  // load errors name the file
  // The script asked for 'lib.util', so the reader gets the name with its dots already turned into
  // slashes.
  EXPECT_THAT(reader->reads, ::testing::Contains("lib/util"));
}

TEST(ScriptState, RequireNeverLoadsNativeCodeFromDisk) {
  ScriptState state;
  auto r = state.RunChunk("return #package.loaders, package.cpath");
  // Stock Lua 5.1 has four loaders; the two that look for C libraries are absent here, and the
  // empty cpath leaves no place to search for them.
  EXPECT_EQ(r.at(0).ToNumber(), 2);  // preload, then the file reader
  EXPECT_EQ(r.at(1).ToStringView(), "");
  // A loader a script adds stays when search paths change.
  state.RunChunk("table.insert(package.loaders, function(n) return function() return 'mine' end end)");
  state.AddSearchPath("/nowhere/?.lua");
  EXPECT_EQ(state.RunChunk("return require('only.mine')").at(0).ToStringView(), "mine");
}

TEST(ScriptState, StandardLibrariesAreOpenWithFfiPreloaded) {
  ScriptState state;
  // The order matters: package.loaded.ffi is read before require('ffi') later in the same list,
  // which loads the module and would make the entry non-nil.
  auto r = state.RunChunk(
      "return type(bit.band), type(jit.version), package.loaded.ffi == nil, "
      "type(package.preload.ffi), type(require('ffi').new), type(io.open), type(os.time), type(debug.traceback)");
  for (size_t i : {0u, 4u, 5u, 6u, 7u}) EXPECT_EQ(r.at(i).ToStringView(), "function") << i;
  EXPECT_EQ(r.at(1).ToStringView(), "string");
  EXPECT_TRUE(r.at(2).ToBool());
  EXPECT_EQ(r.at(3).ToStringView(), "function");
}

TEST(ScriptState, GlobalLookupsFollowDottedNamesAndLogMissingFunctions) {
  LogCapture log;
  ScriptState state;
  state.RunChunk("a = { b = { f = function() return 'found' end }, t = {} } function top() return 1 end");
  EXPECT_EQ(state.GetFunction("a.b.f").Call().at(0).ToStringView(), "found");
  EXPECT_TRUE(state.GetFunction("top").IsAlive());
  EXPECT_TRUE(state.GetTable("a.t").IsAlive());
  // A value of the wrong kind gives a dead reference, and for a table lookup nothing is logged, as
  // the next check shows.
  EXPECT_FALSE(state.GetTable("top").IsAlive());
  EXPECT_TRUE(log.lines().empty());

  EXPECT_FALSE(state.GetFunction("a.missing").IsAlive());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].type, engine::LogType::Warning);
  EXPECT_THAT(log.lines()[0].text, HasSubstr("a.missing"));
  EXPECT_FALSE(state.GetFunction("nothing.here", false).IsAlive());
  EXPECT_FALSE(state.GetFunction("a.t").IsAlive());  // not a function
  // The two lines come from a.missing and a.t. The lookup of nothing.here passed false, which
  // turns its warning off.
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(state.GetTop(), 0);
}

TEST(ScriptState, PrintGoesToTheEngineLog) {
  LogCapture log;
  ScriptState state;
  state.RunChunk("print('a', 1, nil, true, 2.5)");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].type, engine::LogType::Log);
  // One print makes one log line, its values joined by tabs as in Lua's own print, with nil
  // written out.
  EXPECT_EQ(log.lines()[0].text, "a\t1\tnil\ttrue\t2.5");
}

// Follows the usual form of a Lua open function: the module table is left on top of the stack, and
// 1 is returned as the number of results.
int OpenAnswer(lua_State* L) {
  lua_newtable(L);
  lua_pushnumber(L, 42);
  lua_setfield(L, -2, "answer");
  return 1;
}

// luaL_error jumps out and does not return; the return keyword is there to satisfy the int
// signature.
int OpenFailing(lua_State* L) { return luaL_error(L, "cannot open"); }

TEST(ScriptState, NativeLibrariesOpenIntoTheLoadedTableDuringConstruction) {
  // Each flag starts at the opposite of what is expected, so the test also fails if the hook is
  // never run.
  bool sawKitTable = false, sawBaseClass = true;
  ScriptState state([&](ScriptState& s) {
    s.GetField(LUA_REGISTRYINDEX, "_LOADED");
    s.OpenLibrary(OpenAnswer);
    // The opened module is on top and the loaded table just below it, hence -2. Once stored there,
    // require('answers') finds it without looking for a file.
    s.SetField(-2, "answers");
    s.SetTop(0);
    lua_getglobal(s.L(), "luakit");
    sawKitTable = lua_istable(s.L(), -1);
    lua_getglobal(s.L(), "Object");
    sawBaseClass = !lua_isnil(s.L(), -1);
    s.SetTop(0);
    EXPECT_THROW(s.OpenLibrary(OpenFailing), ScriptError);
    EXPECT_EQ(s.GetTop(), 0);
  });
  EXPECT_TRUE(sawKitTable);
  EXPECT_FALSE(sawBaseClass);  // the kit's base classes come after the host's modules
  EXPECT_EQ(state.GetTop(), 0);
  EXPECT_EQ(state.RunChunk("return require('answers').answer, type(Object)").at(0).ToNumber(), 42);
  EXPECT_EQ(state.RunChunk("return type(Object)").at(0).ToStringView(), "table");
  // The stack is empty, so index 1 holds no table. This is misuse from C++, reported as
  // std::invalid_argument instead of as a script error.
  EXPECT_THROW(state.GetField(1, "x"), std::invalid_argument);  // no table there
}

TEST(ScriptState, AFailingOpenHookLeavesNoStateBehind) {
  EXPECT_THROW(ScriptState([](ScriptState&) { throw std::runtime_error("no"); }), std::runtime_error);
  // The exception leaves the constructor with its own type, and the half-built state must not stay
  // registered as the main one.
  EXPECT_EQ(ScriptState::Main(), nullptr);
}

TEST(ScriptState, TheFirstStateIsTheMainStateUntilDisposed) {
  auto first = std::make_unique<ScriptState>();
  ScriptState second;
  EXPECT_EQ(ScriptState::Main(), first.get());
  first->Dispose();
  EXPECT_TRUE(first->IsDisposed());
  // The place is not passed on: second is still alive but does not become the main state.
  EXPECT_EQ(ScriptState::Main(), nullptr);
  EXPECT_THROW(first->RunChunk("return 1"), ScriptError);
  first.reset();
  EXPECT_FALSE(second.IsDisposed());
}

TEST(ScriptState, AFinalizerErrorDuringCollectionIsAScriptErrorNotACrash) {
  ScriptState state;
  // In Lua 5.1 tables get no __gc call, so newproxy supplies a userdata with its own metatable. p
  // is garbage as soon as the chunk ends, and its finalizer raises during the collection, outside
  // any script call.
  state.RunChunk("local p = newproxy(true); getmetatable(p).__gc = function() error('gc boom') end");
  EXPECT_THROW(state.CollectGarbage(), ScriptError);
  EXPECT_EQ(state.GetTop(), 0);
  EXPECT_EQ(state.RunChunk("return 1").at(0).ToNumber(), 1);
}

TEST(ScriptState, SetTopClampsAndFills) {
  ScriptState state;
  state.SetTop(3);
  EXPECT_EQ(state.GetTop(), 3);
  EXPECT_TRUE(state.ValueAt(3).IsNil());
  // Negative values count from the top as in lua_settop: -2 keeps everything up to the second slot
  // from the top, so 3 becomes 2. By the same sum -10 would fall below zero, which is why it is
  // clamped.
  state.SetTop(-2);  // pops one
  EXPECT_EQ(state.GetTop(), 2);
  state.SetTop(-10);
  EXPECT_EQ(state.GetTop(), 0);
}

TEST(ScriptState, UpdateEventsRunListenersInOrderAndSurviveAFailingOne) {
  ErrorCapture capture;
  ScriptState state;
  state.Start();
  state.Start();  // once only: listeners stay
  // The three listeners are a method with its self, one that raises, and one that adds a fourth
  // listener while the event is being raised.
  state.RunChunk(R"(
    log = {}
    local obj = { name = 'obj' }
    function obj:Tick(dt) log[#log + 1] = self.name .. ':' .. dt end
    UpdateBeat:Add(obj.Tick, obj)
    UpdateBeat:Add(function() error('listener failed') end)
    local late
    UpdateBeat:Add(function(dt)
      log[#log + 1] = 'plain:' .. dt
      if not late then late = UpdateBeat:Add(function() log[#log + 1] = 'late' end) end
    end)
    function removeTick() UpdateBeat:Remove(obj.Tick, obj) end
  )");
  auto update = state.GetFunction("luakit.Update");
  ASSERT_TRUE(update.IsAlive());
  update.Call({0.5, 0.5});
  // The listener added during this pass does not run in it, so 'late' is missing here and first
  // shows up in the next update.
  EXPECT_EQ(state.RunChunk("return table.concat(log, ',')").at(0).ToStringView(), "obj:0.5,plain:0.5");
  ASSERT_EQ(capture.errors.size(), 1u);
  EXPECT_THAT(capture.errors[0].message(), HasSubstr("listener failed"));
  EXPECT_THAT(capture.errors[0].stackText(), HasSubstr("stack traceback"));

  state.RunChunk("removeTick(); log = {}");
  update.Call({1, 1});
  EXPECT_EQ(state.RunChunk("return table.concat(log, ',')").at(0).ToStringView(), "plain:1,late");
  // Left are the failing, the plain and the late listener: raising an error does not unsubscribe a
  // listener.
  EXPECT_EQ(state.RunChunk("return UpdateBeat:Count()").at(0).ToNumber(), 3);
  EXPECT_TRUE(state.GetFunction("luakit.LateUpdate").IsAlive());
  EXPECT_TRUE(state.GetFunction("luakit.FixedUpdate").IsAlive());
}

// A listener's error object whose __tostring raises is still reported, with both texts.
TEST(ScriptState, AnErrorObjectThatCannotBeConvertedIsStillReported) {
  ErrorCapture capture;
  ScriptState state;
  state.Start();
  state.RunChunk(R"(
    ran = false
    UpdateBeat:Add(function() error(setmetatable({}, {__tostring = function() error('bad tostring', 0) end})) end)
    UpdateBeat:Add(function() ran = true end)
  )");
  state.GetFunction("luakit.Update").Call({0.5, 0.5});
  // The second listener ran, so an error object that fails during its own conversion does not end
  // the pass.
  EXPECT_TRUE(state.RunChunk("return ran").at(0).ToBool());
  ASSERT_EQ(capture.errors.size(), 1u);
  EXPECT_THAT(capture.errors[0].message(), HasSubstr("error object is a table value"));
  EXPECT_THAT(capture.errors[0].message(), HasSubstr("bad tostring"));
}

// The state object itself destroyed by the script it runs: the call finishes on the kept core,
// which goes when the outermost call returns.
TEST(ScriptState, DestroyingTheStateFromInsideACallIsSafe) {
  auto state = std::make_unique<ScriptState>();
  // The callback needs the owning pointer itself, because reset has to destroy the object while
  // fn.Call() below is still running on it.
  auto* holder = &state;
  Module(*state, "Host").Function("Destroy", [holder] { holder->reset(); });
  auto fn = state->RunChunk("return function() Host.Destroy(); return 'still running' end").at(0).ToFunction();
  auto r = fn.Call();
  // The result is read off the Lua stack after the state object has gone, so the Lua side has to
  // last until the call is over.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].ToStringView(), "still running");
  EXPECT_EQ(state, nullptr);
  EXPECT_FALSE(fn.IsAlive());
  EXPECT_TRUE(fn.Call().empty());
}

TEST(ScriptState, DisposingFromInsideACallClosesOnceTheCallReturns) {
  auto state = std::make_unique<ScriptState>();
  ScriptState* raw = state.get();
  // Unlike the test above, the object survives and just its Lua side is shut down, so IsDisposed
  // can still be asked afterwards.
  Module(*state, "Host").Function("Dispose", [raw] { raw->Dispose(); });
  auto fn = state->RunChunk("return function() Host.Dispose(); return 'still running' end").at(0).ToFunction();
  auto r = fn.Call();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].ToStringView(), "still running");
  EXPECT_TRUE(state->IsDisposed());
  EXPECT_FALSE(fn.IsAlive());
  EXPECT_TRUE(fn.Call().empty());
  // Destroys a state that is already closed, while fn still refers to it.
  state.reset();
  EXPECT_FALSE(fn.IsAlive());
}

}  // namespace

// A class registered through the raw binder, the looper, and references against their state.
namespace {
// std::get throws on any other type, so a result that is not a number fails the test instead of
// being converted.
double Num(const ScriptValue& v) { return std::get<double>(v); }

// A bound C++ class of the kind the host registers.
struct Counter : engine::Behaviour {
  // The same text is passed to RegisterTypeName, which ties it to the Lua name 'Counter', so the
  // two have to change together.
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
          // The top counts self as well: c:Add(2) gives 2 and passes, c:Add(1, 2) gives 3 and
          // throws.
          if (lua_gettop(L) > 2) throw std::invalid_argument("Add takes one number");
          c.value += static_cast<int>(luaL_checkinteger(L, 2));
          lua_pushinteger(L, c.value);
          return 1;
        });
      })
      .Var("value", [](lua_State* L) { lua_pushinteger(L, CheckObject<Counter>(L, 1).value); return 1; })
      .Static("Make", [](lua_State* L) {
        return Guard(L, [&] {
          // A component needs a game object to sit on; the script reads this name back through
          // c.gameObject.name.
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
  // Add returns the running value: 0 + 2 is 2, then 2 + 3 is 5. c.value comes after that call in
  // the return list, so it is 5 too.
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
  // Here luaL_checkinteger raises a Lua error from inside Guard, where the case above threw a C++
  // exception. Both have to reach the caller as ScriptError.
  EXPECT_THROW(state.RunChunk("Counter.Make():Add('nope')"), ScriptError);
  EXPECT_THROW(state.RunChunk("syntax error here"), ScriptError);
  EXPECT_EQ(lua_gettop(L), top);
  // Two errors raised in Add, one plain error call and one chunk that does not parse: load errors
  // reach the hook too.
  EXPECT_EQ(hooked.size(), 4u);
  // The hook refers to the local vector hooked, so it is taken off before that vector is
  // destroyed.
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
  // Entries are the table's own: Greet, which Get found through Base, is not among them, leaving
  // name and n.
  auto map = obj.ToEntries().ToTextMap();
  EXPECT_EQ(map.size(), 2u);  // the numeric key is skipped
  EXPECT_EQ(map["n"], "3");
  int top = lua_gettop(state.L());
  EXPECT_THROW(state.GetTable("broken").Get("x"), ScriptError);
  EXPECT_EQ(lua_gettop(state.L()), top);
  state.RunChunk("holes = { a = 1 }");
  auto holes = state.GetTable("holes");
  // std::monostate is the nil form of a value. Giving a missing key nil adds no entry, so a
  // remains alone.
  holes.Set("b", std::monostate{});
  EXPECT_EQ(holes.ToEntries().ToObjectMap().size(), 1u);
  EXPECT_FALSE(state.GetFunction("nope.nothing", false).IsAlive());
}

TEST(ScriptState, ReferencesAreNeverCalledOnceDisposedOrTheirStateIsGone) {
  engine::Player player;
  // Declared outside the block so that it outlives the state it will refer to.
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
    // A new lookup makes a new reference with its own count, so it is alive although f and its
    // copy are dead.
    kept = state.GetFunction("f");
    EXPECT_TRUE(kept.IsAlive());
  }
  EXPECT_FALSE(kept.IsAlive());
  EXPECT_TRUE(kept.Call().empty());
  kept.Dispose();
}

TEST(ScriptState, EngineObjectsReadNilOnceDestroyedAndPrintGoesToTheLog) {
  // Both ways of logging go into one list in order of arrival, so the printed line is expected
  // first.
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
  // Destroys the engine object while the Lua global go still refers to it.
  engine::Object::DestroyImmediate(go.get());
  auto r = state.RunChunk("return go == nil, GameObject.Find('box')");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(r.at(1)));
  // Reading a field through the leftover reference has to raise, not reach into the destroyed
  // object.
  EXPECT_THROW(state.RunChunk("return go.name"), ScriptError);
  EXPECT_EQ(log->lines.at(0), "made\tbox\t1.5");
  // The handler is global, so the capture is taken out again before other tests log.
  engine::Debug::SetLogHandler(nullptr);
}

TEST(ScriptLooper, RaisesUpdateEventsEachFrame) {
  engine::Player player;
  ScriptState state;
  state.Start();
  // Counts calls and ignores dt, so the result does not depend on how long a frame takes.
  state.RunChunk("ticks = 0; UpdateBeat:Add(function(dt) ticks = ticks + 1 end)");
  auto looper = engine::GameObject::New("looper")->AddComponent<ScriptLooper>();
  looper->SetState(state);
  // Each Step is one frame, and the looper passes it on to the state as one update, so three steps
  // give three ticks.
  for (int i = 0; i < 3; ++i) player.Step();
  EXPECT_EQ(Num(state.RunChunk("return ticks").at(0)), 3);
}
