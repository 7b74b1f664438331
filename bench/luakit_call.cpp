// The cost of calling C++ from a script: functions and methods bound with the kit's binder
// beside the same work as hand-written lua_CFunctions (what one writes without a binder), and
// calling a Lua function from C++ through ScriptFunctionRef beside a raw lua_pcall.
// Each script-side benchmark makes 1000 calls per iteration from a Lua loop. Every state runs with
// LuaJIT's compiler off, as the host's does (checked).
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "luakit/Binder.h"
#include "luakit/ScriptState.h"

namespace {

constexpr int kCallsPerIteration = 1000;

struct Counter {
  double value = 0;
  double Add(double n) { return value += n; }
};

// Hand-written: a global function and a userdata with a method, checked with luaL_check*.
int RawAdd(lua_State* L) {
  lua_pushnumber(L, luaL_checknumber(L, 1) + 1);
  return 1;
}

int RawCounterAdd(lua_State* L) {
  auto* c = static_cast<Counter*>(luaL_checkudata(L, 1, "RawCounter"));
  lua_pushnumber(L, c->Add(luaL_checknumber(L, 2)));
  return 1;
}

int RawCounterNew(lua_State* L) {
  new (lua_newuserdata(L, sizeof(Counter))) Counter();
  luaL_getmetatable(L, "RawCounter");
  lua_setmetatable(L, -2);
  return 1;
}

void RegisterRaw(lua_State* L) {
  lua_register(L, "raw_add", RawAdd);
  luaL_newmetatable(L, "RawCounter");
  lua_newtable(L);
  lua_pushcfunction(L, RawCounterAdd);
  lua_setfield(L, -2, "Add");
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  lua_register(L, "raw_counter", RawCounterNew);
}

struct Fixture {
  luakit::ScriptState state;
  Fixture() {
    RegisterRaw(state.L());
    luakit::Module(state, "Calc").Function("Add", [](double x) { return x + 1; });
    luakit::Class<Counter>(state, "Counter").Constructor<>().Method("Add", &Counter::Add);
  }
  bool JitOff() {
    auto r = state.RunChunk("return jit == nil or jit.status() == false");
    return !r.empty() && r[0].ToBool();
  }
  luakit::ScriptFunctionRef Loop(const char* body) {
    std::string chunk = std::string("return function(n) local acc = 0 for i = 1, n do ") + body + " end return acc end";
    return state.RunChunk(chunk).at(0).ToFunction();
  }
};

void RunLoop(benchmark::State& st, const char* setup, const char* body) {
  Fixture f;
  if (!f.JitOff()) return st.SkipWithError("LuaJIT's compiler is on");
  f.state.RunChunk(setup);
  auto loop = f.Loop(body);
  for (auto _ : st) {
    auto r = loop.Call({kCallsPerIteration});
    if (r.empty() || r[0].ToNumber() < kCallsPerIteration) st.SkipWithError("loop did not run");
    benchmark::DoNotOptimize(r);
  }
  st.SetItemsProcessed(st.iterations() * kCallsPerIteration);
}

void BM_RawFunction(benchmark::State& st) { RunLoop(st, "", "acc = raw_add(acc)"); }
void BM_BoundFunction(benchmark::State& st) { RunLoop(st, "", "acc = Calc.Add(acc)"); }
void BM_RawMethod(benchmark::State& st) { RunLoop(st, "c = raw_counter()", "acc = c:Add(1)"); }
void BM_BoundMethod(benchmark::State& st) { RunLoop(st, "c = Counter.New()", "acc = c:Add(1)"); }
void BM_LuaOnly(benchmark::State& st) { RunLoop(st, "function lua_add(x) return x + 1 end", "acc = lua_add(acc)"); }

BENCHMARK(BM_RawFunction);
BENCHMARK(BM_BoundFunction);
BENCHMARK(BM_RawMethod);
BENCHMARK(BM_BoundMethod);
BENCHMARK(BM_LuaOnly);

// C++ calling a Lua function with two arguments and reading one result: into the kit's result
// array, and into a fixed pack of one result (the hot callers' form).
void BM_CallThroughRef(benchmark::State& st) {
  Fixture f;
  if (!f.JitOff()) return st.SkipWithError("LuaJIT's compiler is on");
  auto fn = f.state.RunChunk("return function(a, b) return a + b end").at(0).ToFunction();
  for (auto _ : st) {
    auto results = fn.Call({1, 2});
    if (results.size() != 1 || results[0].ToNumber() != 3) st.SkipWithError("wrong result");
    benchmark::DoNotOptimize(results);
  }
}

void BM_CallThroughRefPack(benchmark::State& st) {
  Fixture f;
  if (!f.JitOff()) return st.SkipWithError("LuaJIT's compiler is on");
  auto fn = f.state.RunChunk("return function(a, b) return a + b end").at(0).ToFunction();
  luakit::ScriptValue result[1];
  for (auto _ : st) {
    const luakit::ScriptValue args[] = {1, 2};
    if (fn.CallInto(args, result) != 1 || result[0].ToNumber() != 3) st.SkipWithError("wrong result");
    benchmark::DoNotOptimize(result);
  }
}

void BM_CallRawPcall(benchmark::State& st) {
  Fixture f;
  if (!f.JitOff()) return st.SkipWithError("LuaJIT's compiler is on");
  lua_State* L = f.state.L();
  luaL_dostring(L, "add2 = function(a, b) return a + b end");
  lua_getglobal(L, "add2");
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : st) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
    if (lua_pcall(L, 2, 1, 0) != 0 || lua_tonumber(L, -1) != 3) st.SkipWithError("pcall failed");
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

// The same raw call doing what a call through the kit does besides: room checked, a traceback
// handler for the error text, and every result read by its type.
int RawTraceback(lua_State* L) {
  luaL_traceback(L, L, lua_tostring(L, 1), 1);
  return 1;
}

void BM_CallRawPcallWithTraceback(benchmark::State& st) {
  Fixture f;
  if (!f.JitOff()) return st.SkipWithError("LuaJIT's compiler is on");
  lua_State* L = f.state.L();
  luaL_dostring(L, "add2 = function(a, b) return a + b end");
  lua_getglobal(L, "add2");
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, RawTraceback);
  const int handler = luaL_ref(L, LUA_REGISTRYINDEX);
  double result = 0;
  for (auto _ : st) {
    if (!lua_checkstack(L, 6)) return st.SkipWithError("no stack");
    const int base = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, handler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
    if (lua_pcall(L, 2, LUA_MULTRET, base + 1) != 0) st.SkipWithError("pcall failed");
    const int n = lua_gettop(L) - base - 1;
    result = n == 1 && lua_type(L, base + 2) == LUA_TNUMBER ? lua_tonumber(L, base + 2) : 0;
    if (result != 3) st.SkipWithError("wrong result");
    benchmark::DoNotOptimize(result);
    lua_settop(L, base);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, handler);
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

BENCHMARK(BM_CallThroughRef);
BENCHMARK(BM_CallThroughRefPack);
BENCHMARK(BM_CallRawPcall);
BENCHMARK(BM_CallRawPcallWithTraceback);

}  // namespace
