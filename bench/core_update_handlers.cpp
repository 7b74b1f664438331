// 1,000 Lua update handlers per frame: LuaUpdateHandler components on 1,000 game objects, each
// calling its table's Update through the engine's frame, beside bare LuaJIT loops over the same
// tables and the same function: a C++ loop of raw lua_pcall calls, one per table (what one writes
// without the engine and the kit; each handler is its own call, as the engine's message is), and
// one Lua loop per frame (the floor: no call from C++ per table at all). Every side runs in the
// host's script state, with LuaJIT's compiler off as the host (and the phone) runs it; each
// benchmark checks that.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreTypes.h"
#include "core/script/LuaComponent.h"
#include "core/script/LuaEventForwarder.h"
#include "core/script/ScriptHost.h"
#include "engine/Player.h"

namespace {

constexpr int kHandlers = 1000;

constexpr const char* kScript = R"lua(
Ticker = {}
Ticker.__index = Ticker
function Ticker:Update() self.n = self.n + 1 end
tickers = {}
function CreateInstance(name, go)
  local t = setmetatable({ n = 0, gameObject = go }, Ticker)
  tickers[#tickers + 1] = t
  return t
end
function TickAll()
  local list = tickers
  for i = 1, #list do
    local t = list[i]
    t:Update()
  end
end
function TickCount()
  local sum = 0
  for i = 1, #tickers do sum = sum + tickers[i].n end
  return sum
end
)lua";

struct Scene {
  std::unique_ptr<engine::Player> player;
  engine::Ref<core::ScriptHost> host;

  Scene() {
    core::RegisterCoreComponentTypes();
    engine::PlayerConfig config;
    config.application.platform = engine::RuntimePlatform::OSXEditor;
    player = std::make_unique<engine::Player>(config);
    host = engine::GameObject::New("Host")->AddComponent<core::ScriptHost>();
    host->Init();
    host->RunChunk(kScript);
  }
  ~Scene() { player.reset(); }

  // The host turns the compiler off; a reference loop compiled to machine code would be unfair.
  bool JitOff() {
    auto r = host->RunChunk("return jit == nil or jit.status() == false");
    return !r.empty() && r[0].ToBool();
  }

  double Count() {
    auto r = host->RunChunk("return TickCount()");
    return r.empty() ? -1 : r[0].ToNumber();
  }
};

void BM_LuaUpdateHandlers(benchmark::State& state) {
  Scene scene;
  if (!scene.JitOff()) return state.SkipWithError("LuaJIT's compiler is on");
  for (int i = 0; i < kHandlers; ++i) {
    auto go = engine::GameObject::New("Ticker" + std::to_string(i));
    go->AddComponent<core::LuaComponent>("Ticker");
    go->AddComponent<core::LuaUpdateHandler>();
  }
  scene.player->Step();  // Start: the handlers find their functions
  const double before = scene.Count();
  int64_t frames = 0;
  for (auto _ : state) {
    scene.player->Step();
    ++frames;
  }
  if (scene.Count() - before != static_cast<double>(frames * kHandlers))
    state.SkipWithError("not every handler ran once per frame");
  state.SetItemsProcessed(frames * kHandlers);
}
BENCHMARK(BM_LuaUpdateHandlers);

// The same tables and function, one raw lua_pcall per table from a C++ loop.
void BM_BarePcallLoop(benchmark::State& state) {
  Scene scene;
  if (!scene.JitOff()) return state.SkipWithError("LuaJIT's compiler is on");
  scene.host->RunChunk("for i = 1, " + std::to_string(kHandlers) +
                       " do CreateInstance('Ticker', nil) end");
  lua_State* L = scene.host->GetState()->L();
  std::vector<int> tables;
  lua_getglobal(L, "tickers");
  for (int i = 1; i <= kHandlers; ++i) {
    lua_rawgeti(L, -1, i);
    tables.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
  }
  lua_pop(L, 1);
  lua_getglobal(L, "Ticker");
  lua_getfield(L, -1, "Update");
  const int update = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pop(L, 1);
  const double before = scene.Count();
  int64_t frames = 0;
  bool failed = false;
  for (auto _ : state) {
    for (int t : tables) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, update);
      lua_rawgeti(L, LUA_REGISTRYINDEX, t);
      if (lua_pcall(L, 1, 0, 0) != 0) {
        lua_pop(L, 1);
        failed = true;
      }
    }
    ++frames;
  }
  for (int t : tables) luaL_unref(L, LUA_REGISTRYINDEX, t);
  luaL_unref(L, LUA_REGISTRYINDEX, update);
  if (failed || scene.Count() - before != static_cast<double>(frames * kHandlers))
    state.SkipWithError("not every table was updated once per frame");
  state.SetItemsProcessed(frames * kHandlers);
}
BENCHMARK(BM_BarePcallLoop);

// The same tables and function, called from one Lua loop per frame.
void BM_BareLuaLoop(benchmark::State& state) {
  Scene scene;
  if (!scene.JitOff()) return state.SkipWithError("LuaJIT's compiler is on");
  scene.host->RunChunk("for i = 1, " + std::to_string(kHandlers) +
                       " do CreateInstance('Ticker', nil) end");
  lua_State* L = scene.host->GetState()->L();
  lua_getglobal(L, "TickAll");
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  const double before = scene.Count();
  int64_t frames = 0;
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    if (lua_pcall(L, 0, 0, 0) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
      break;
    }
    ++frames;
  }
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
  if (scene.Count() - before != static_cast<double>(frames * kHandlers))
    state.SkipWithError("not every table was updated once per frame");
  state.SetItemsProcessed(frames * kHandlers);
}
BENCHMARK(BM_BareLuaLoop);

}  // namespace
