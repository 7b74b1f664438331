#include "luakit/ScriptState.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <luajit.h>
}

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "luakit/KitScripts.h"
#include "luakit/bind/EngineBindings.h"
#include "luakit/detail/Stack.h"

namespace luakit {

using detail::StateCore;

namespace {

ScriptState* g_main = nullptr;

constexpr int kStopCheckInstructions = 10000;
constexpr const char* kStoppedMessage = "stopped: the run is ending (a limit or a stop signal)";

StateCore* CoreUp(lua_State* L) { return static_cast<StateCore*>(lua_touserdata(L, lua_upvalueindex(1))); }

void PushCoreClosure(lua_State* L, StateCore& c, lua_CFunction f) {
  lua_pushlightuserdata(L, &c);
  lua_pushcclosure(L, f, 1);
}

// An error outside any protected call: LuaJIT exits after this; say why first.
int Panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  std::fprintf(stderr, "luakit: unprotected Lua error: %s\n", message ? message : "(no message)");
  return 0;
}

// The message handler of every protected call from C++: keeps the Lua stack text for the
// ScriptError and turns the error value into a message.
// The error object's __tostring runs protected: one that raises or returns no text still
// leaves a message (never "error in error handling", never nothing).
int ErrorObjectText(lua_State* L) {
  if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) return 1;
  lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  return 1;
}

int Traceback(lua_State* L) {
  StateCore* c = CoreUp(L);
  if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER) {
    lua_settop(L, 1);
    lua_pushcfunction(L, ErrorObjectText);
    lua_pushvalue(L, 1);
    if (lua_pcall(L, 1, 1, 0) != 0) {
      const char* why = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : luaL_typename(L, -1);
      lua_pushfstring(L, "(error object is a %s value; its __tostring failed: %s)", luaL_typename(L, 1), why);
      lua_replace(L, -2);
    }
    lua_replace(L, 1);
  }
  lua_settop(L, 1);
  luaL_traceback(L, L, nullptr, 1);
  size_t n = 0;
  const char* text = lua_tolstring(L, -1, &n);
  try {
    c->lastTraceback.assign(text, n);
  } catch (...) {
  }
  lua_settop(L, 1);
  return 1;
}

int GetHelper(lua_State* L) {
  lua_settop(L, 2);
  lua_gettable(L, 1);
  return 1;
}

int SetHelper(lua_State* L) {
  lua_settop(L, 3);
  lua_settable(L, 1);
  return 0;
}

// ("a.b.c") -> the global at that path, following tables only; nil when a step is missing.
int PathHelper(lua_State* L) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, 1, &n);
  const char* end = s + n;
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  for (const char* start = s;;) {
    const char* dot = static_cast<const char*>(std::memchr(start, '.', static_cast<size_t>(end - start)));
    if (!dot) dot = end;
    if (!lua_istable(L, -1)) {
      lua_pushnil(L);
      return 1;
    }
    lua_pushlstring(L, start, static_cast<size_t>(dot - start));
    lua_gettable(L, -2);
    lua_remove(L, -2);
    if (dot == end) return 1;
    start = dot + 1;
  }
}

// Pushes the compiled script, or an error message and returns false. Never throws, so that the
// C functions below may raise the Lua error once it has returned.
// Every kStopCheckInstructions instructions: a script that never returns still ends when the
// run is asked to stop (a limit, a signal). Hooks are global to the Lua state, coroutines too.
// Once the stop is asked the hook runs at every instruction, so the error also fires outside a
// pcall of the script's own that caught it; when no stop is asked any more (the teardown runs
// the scripts' own calls) it goes back to the sparse check.
void StopHook(lua_State* L, lua_Debug*) {
  const engine::Player* player = engine::Player::TryInstance();
  if (player && player->StopRequested()) {
    if (lua_gethookcount(L) != 1) lua_sethook(L, StopHook, LUA_MASKCOUNT, 1);
    luaL_error(L, "%s", kStoppedMessage);
  }
  if (lua_gethookcount(L) != kStopCheckInstructions) lua_sethook(L, StopHook, LUA_MASKCOUNT, kStopCheckInstructions);
}

void InstallStopHook(lua_State* L) {
  lua_sethook(L, StopHook, LUA_MASKCOUNT, kStopCheckInstructions);
  // Compiled traces never call hooks, so a loop the JIT compiled could not be stopped. The
  // phone runs LuaJIT without its JIT as well (no executable pages on iOS).
  luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
}

bool LoadScript(lua_State* L, StateCore& c, std::string_view name) noexcept {
  try {
    std::string message;
    std::optional<std::string> bytes;
    try {
      if (c.reader) bytes = c.reader->Read(name);
      if (!bytes) message = c.reader ? c.reader->NotFoundMessage(name) : "no script reader";
    } catch (const std::exception& e) {
      message = std::string("cannot read script '") + std::string(name) + "': " + e.what();
    }
    if (!bytes) {
      lua_pushlstring(L, message.data(), message.size());
      return false;
    }
    std::string chunk = "@" + StripScriptSuffix(name) + ".lua";
    return luaL_loadbuffer(L, bytes->data(), bytes->size(), chunk.c_str()) == 0;
  } catch (...) {
    lua_pushstring(L, "out of memory while loading a script");
    return false;
  }
}

int KitDofile(lua_State* L) {
  StateCore* c = CoreUp(L);
  const char* name = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  if (!LoadScript(L, *c, name)) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

int KitLoadfile(lua_State* L) {
  StateCore* c = CoreUp(L);
  const char* name = luaL_checkstring(L, 1);
  lua_settop(L, 1);
  if (LoadScript(L, *c, name)) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// A package.loaders entry: "a.b" is the script "a/b" of the file reader.
int KitLoader(lua_State* L) {
  StateCore* c = CoreUp(L);
  size_t n = 0;
  const char* module = luaL_checklstring(L, 1, &n);
  int outcome = 0;  // 0 loaded, 1 not found (message pushed), 2 load error (message pushed)
  try {
    std::string name(module, n);
    if (name.find('/') == std::string::npos) {
      name = StripScriptSuffix(name);
      for (char& ch : name)
        if (ch == '.') ch = '/';
    }
    bool found = true;
    std::optional<std::string> bytes;
    std::string message;
    try {
      bytes = c->reader ? c->reader->Read(name) : std::nullopt;
      if (!bytes) {
        found = false;
        message = "\n\t" + (c->reader ? c->reader->NotFoundMessage(name) : std::string("no script reader"));
      }
    } catch (const std::exception& e) {
      found = false;
      message = std::string("\n\tcannot read '") + name + "': " + e.what();
    }
    if (!found) {
      lua_pushlstring(L, message.data(), message.size());
      outcome = 1;
    } else {
      std::string chunk = "@" + name + ".lua";
      outcome = luaL_loadbuffer(L, bytes->data(), bytes->size(), chunk.c_str()) == 0 ? 0 : 2;
    }
  } catch (...) {
    lua_pushstring(L, "out of memory in require");
    outcome = 2;
  }
  if (outcome == 2) return lua_error(L);
  return 1;
}

// print goes to the engine's log, its arguments joined by tabs as Lua's print does.
int KitPrint(lua_State* L) {
  int n = lua_gettop(L);
  lua_getglobal(L, "tostring");
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&b, '\t');
    lua_pushvalue(L, n + 1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (!lua_isstring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
    luaL_addvalue(&b);
  }
  luaL_pushresult(&b);
  size_t len = 0;
  const char* text = lua_tolstring(L, -1, &len);
  return detail::Guarded(L, [&] {
    engine::Debug::Log(std::string_view(text, len));
    return 0;
  });
}

int KitTypename(lua_State* L) {
  StateCore* c = CoreUp(L);
  return detail::Guarded(L, [&] {
    std::string name = detail::TypeNameAt(L, *c, 1);
    lua_pushlstring(L, name.data(), name.size());
    return 1;
  });
}

// True for nil and for an engine object that has been destroyed.
int KitIsNull(lua_State* L) {
  StateCore* c = CoreUp(L);
  return detail::Guarded(L, [&] {
    bool null = lua_isnoneornil(L, 1);
    if (detail::Box* box = detail::TestBox(L, *c, 1); box && box->cls->engine) {
      auto obj = box->weak.lock();
      null = !obj || obj->IsDestroyed();
    }
    lua_pushboolean(L, null);
    return 1;
  });
}

// luakit.reporterror(message, stack): an error a script caught and goes on after (an event
// listener's); the host's hook logs and reports it like any other.
int KitReportError(lua_State* L) {
  return detail::Guarded(L, [&] {
    size_t n = 0;
    const char* m = luaL_optlstring(L, 1, "", &n);
    std::string message(m, n);
    const char* s = luaL_optlstring(L, 2, "", &n);
    std::string stack(s, n);
    ScriptError error(message, stack);
    if (ScriptError::HasHook()) {
      ScriptError::Notify(error);
      ScriptError::NotePassage(error, ScriptError::Passage::IntoHost);  // the kit caught it, no script did
    } else
      engine::Debug::LogError(message + "\n" + stack);
    return 0;
  });
}

}  // namespace

ScriptState::ScriptState(ScriptStateOptions options) {
  core_ = std::make_shared<StateCore>();
  core_->reader = options.reader ? std::move(options.reader) : std::make_shared<SearchPathReader>();
  auto open = std::move(options.openNativeModules);
  Prepare([&] { if (open) open(core_->L); }, options.registerClasses);
}

ScriptState::ScriptState(const OpenHook& openNative) {
  core_ = std::make_shared<StateCore>();
  core_->reader = std::make_shared<SearchPathReader>();
  Prepare([&] { if (openNative) openNative(*this); }, nullptr);
}

void ScriptState::Prepare(const std::function<void()>& openNative,
                          const std::function<void(lua_State*)>& registerClasses) {
  // The kit's internal tables are the core; then the main state.
  core_->owner = this;
  if (!g_main) g_main = this;
  lua_State* L = luaL_newstate();
  if (!L) {
    if (g_main == this) g_main = nullptr;
    throw std::runtime_error("cannot create a Lua state");
  }
  core_->L = L;
  try {
    lua_atpanic(L, Panic);
    detail::RegisterCore(L, *core_);
    // base, package, table, io, os, string, math, debug, bit, jit; ffi goes to package.preload.
    luaL_openlibs(L);
    InstallStopHook(L);  // after the jit library, which turns the compiler on as it opens
    OpenKitTable();

    // Helper functions.
    StateCore& c = *core_;
    PushCoreClosure(L, c, Traceback);
    c.tracebackRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushcfunction(L, GetHelper);
    c.getRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushcfunction(L, SetHelper);
    c.setRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushcfunction(L, PathHelper);
    c.pathRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    c.cacheRef = luaL_ref(L, LUA_REGISTRYINDEX);
    detail::MakeSharedEq(L, c);
    detail::MakeCallableMetatable(L, c);
    lua_pushcfunction(L, KitPrint);
    lua_setglobal(L, "print");
    PushCoreClosure(L, c, KitDofile);
    lua_setglobal(L, "dofile");
    PushCoreClosure(L, c, KitLoadfile);
    lua_setglobal(L, "loadfile");

    // The host's native modules.
    openNative();
    if (!core_->Open()) throw std::runtime_error("the script state was disposed while opening native modules");

    // The kit's classes: the engine's, then any the host adds here.
    bind::RegisterEngineClasses(*this);
    if (registerClasses) registerClasses(L);
    lua_settop(L, 0);
    InstallLoader();
  } catch (...) {
    Dispose();
    throw;
  }
}

ScriptState::~ScriptState() {
  Dispose();
  core_->owner = nullptr;
  if (core_->callDepth > 0) core_->keepAlive = core_;  // the running calls still use it
}

ScriptState* ScriptState::Main() { return g_main; }

ScriptState* ScriptState::Of(lua_State* L) {
  StateCore* c = detail::CoreOf(L);
  return c && c->Open() ? c->owner : nullptr;
}

void ScriptState::OpenKitTable() {
  lua_State* L = core_->L;
  lua_newtable(L);
  PushCoreClosure(L, *core_, KitTypename);
  lua_setfield(L, -2, "typename");
  PushCoreClosure(L, *core_, KitIsNull);
  lua_setfield(L, -2, "isnull");
  lua_pushcfunction(L, KitReportError);
  lua_setfield(L, -2, "reporterror");
  lua_setglobal(L, "luakit");
}

void ScriptState::InstallLoader() {
  lua_State* L = core_->L;
  lua_getglobal(L, "package");
  // Only preloaded modules and the reader: require never loads native code from disk.
  lua_createtable(L, 2, 0);
  lua_getfield(L, -2, "loaders");
  lua_rawgeti(L, -1, 1);
  lua_rawseti(L, -3, 1);
  lua_pop(L, 1);
  PushCoreClosure(L, *core_, KitLoader);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -2, "loaders");
  lua_pushstring(L, "");
  lua_setfield(L, -2, "cpath");
  lua_pop(L, 1);
  SetUpSearchPath();
}

// package.path shows the reader's search paths (require itself asks the reader).
void ScriptState::SetUpSearchPath() {
  lua_State* L = core_->L;
  detail::TopGuard restore(L);
  lua_getglobal(L, "package");
  if (!lua_istable(L, -1)) return;
  std::string path = core_->reader ? core_->reader->SearchPathText() : std::string();
  lua_pushlstring(L, path.data(), path.size());
  lua_setfield(L, -2, "path");
}

void ScriptState::Start() {
  if (!core_->Open() || core_->started) return;
  core_->started = true;
  RunChunk(kStartupScript, "=luakit");
}

namespace {
ScriptValues CollectResults(lua_State* L, StateCore& c, int first, int count) {
  ScriptValues out;
  out.reserve(static_cast<size_t>(count));
  if (!lua_checkstack(L, 2)) ScriptError::Raise("stack overflow while reading results", "");
  for (int i = 0; i < count; ++i) out.push_back(detail::ToValue(L, c, first + i));
  return out;
}

void RequireOpen(const StateCore& c) {
  if (!c.Open()) throw ScriptError("the script state is disposed", "");
}
}  // namespace

ScriptValues ScriptState::RunFile(std::string_view name) {
  StateCore& c = *core_;
  RequireOpen(c);
  lua_State* L = c.L;
  detail::CallGuard depth(c);
  detail::TopGuard restore(L);
  int base = detail::BeginCall(c, 0);
  if (!LoadScript(L, c, name)) detail::RaiseError(c, base, "");
  int n = detail::ProtectedCall(c, base, 0);
  return CollectResults(L, c, base + 2, n);
}

ScriptValues ScriptState::RunChunk(std::string_view text, std::string_view chunkName) {
  StateCore& c = *core_;
  RequireOpen(c);
  lua_State* L = c.L;
  detail::CallGuard depth(c);
  detail::TopGuard restore(L);
  int base = detail::BeginCall(c, 0);
  std::string name(chunkName);
  if (luaL_loadbuffer(L, text.data(), text.size(), name.c_str()) != 0) detail::RaiseError(c, base, "");
  int n = detail::ProtectedCall(c, base, 0);
  return CollectResults(L, c, base + 2, n);
}

namespace {
ScriptValue LookUp(StateCore& c, std::string_view name) {
  lua_State* L = c.L;
  detail::CallGuard depth(c);
  detail::TopGuard restore(L);
  int base = detail::BeginCall(c, 1);
  lua_rawgeti(L, LUA_REGISTRYINDEX, c.pathRef);
  lua_pushlstring(L, name.data(), name.size());
  int n = detail::ProtectedCall(c, base, 1);
  return n > 0 ? detail::ToValue(L, c, base + 2) : ScriptValue();
}
}  // namespace

ScriptFunctionRef ScriptState::GetFunction(std::string_view name, bool logMissing) {
  if (!core_->Open()) return {};
  ScriptValue v = LookUp(*core_, name);
  if (v.IsFunction()) return v.ToFunction();
  if (logMissing) engine::Debug::LogWarning("Lua function " + std::string(name) + " does not exist");
  return {};
}

ScriptTableRef ScriptState::GetTable(std::string_view name) {
  if (!core_->Open()) return {};
  ScriptValue v = LookUp(*core_, name);
  return v.ToTable();
}

ScriptTableRef ScriptState::NewTable() {
  RequireOpen(*core_);
  lua_State* L = core_->L;
  detail::TopGuard restore(L);
  lua_newtable(L);
  return ScriptTableRef(ScriptRef::Hold(L, *core_, -1));
}

void ScriptState::AddSearchPath(const std::string& pattern) {
  if (!core_->reader) return;
  core_->reader->AddSearchPath(pattern);
  if (core_->Open()) SetUpSearchPath();
}

bool ScriptState::RemoveSearchPath(std::string_view pattern) {
  if (!core_->reader) return false;
  bool removed = core_->reader->RemoveSearchPath(pattern);
  if (removed && core_->Open()) SetUpSearchPath();
  return removed;
}

void ScriptState::SetReader(std::shared_ptr<IScriptReader> reader) {
  core_->reader = reader ? std::move(reader) : std::make_shared<SearchPathReader>();
  if (core_->Open()) SetUpSearchPath();
}

IScriptReader& ScriptState::reader() const {
  if (!core_->reader) throw ScriptError("the script state is disposed", "");
  return *core_->reader;
}

void ScriptState::OpenLibrary(lua_CFunction open) {
  StateCore& c = *core_;
  RequireOpen(c);
  lua_State* L = c.L;
  detail::CallGuard depth(c);
  int base = detail::BeginCall(c, 0);
  lua_pushcfunction(L, open);
  int n = detail::ProtectedCall(c, base, 0);
  if (n == 0)
    lua_pushnil(L);
  else
    lua_settop(L, base + 2);
  lua_remove(L, base + 1);  // the message handler
}

void ScriptState::OpenLibrary(const char* name, lua_CFunction open) {
  RequireOpen(*core_);
  lua_State* L = core_->L;
  detail::TopGuard restore(L);
  GetField(LUA_REGISTRYINDEX, "_LOADED");
  OpenLibrary(open);
  SetField(-2, name);
}

namespace {
int AbsoluteTable(lua_State* L, int index) {
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
  if (!lua_istable(L, index)) throw std::invalid_argument("no table at stack index " + std::to_string(index));
  return index;
}
}  // namespace

void ScriptState::GetField(int index, const char* name) {
  RequireOpen(*core_);
  lua_State* L = core_->L;
  int t = AbsoluteTable(L, index);
  if (!lua_checkstack(L, 2)) throw ScriptError("stack overflow", "");
  lua_pushstring(L, name);
  lua_rawget(L, t);
}

void ScriptState::SetField(int index, const char* name) {
  RequireOpen(*core_);
  lua_State* L = core_->L;
  if (lua_gettop(L) < 1) throw std::invalid_argument("no value on the stack to set");
  int t = AbsoluteTable(L, index);
  if (t == lua_gettop(L)) throw std::invalid_argument("the value to set is the table itself");
  lua_pushstring(L, name);
  lua_insert(L, -2);
  lua_rawset(L, t);
}

int ScriptState::GetTop() const { return core_->Open() ? lua_gettop(core_->L) : 0; }

void ScriptState::SetTop(int top) {
  RequireOpen(*core_);
  lua_State* L = core_->L;
  int current = lua_gettop(L);
  if (top < 0) top = std::max(0, current + top + 1);
  if (top > current && !lua_checkstack(L, top - current)) throw ScriptError("stack overflow", "");
  lua_settop(L, top);
}

namespace {
int FullCollect(lua_State* L) {
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
}  // namespace

void ScriptState::CollectGarbage() {
  StateCore& c = *core_;
  if (!c.Open()) return;
  lua_State* L = c.L;
  detail::CallGuard depth(c);
  detail::TopGuard restore(L);
  // Protected: a script's finalizer may raise an error.
  int base = detail::BeginCall(c, 0);
  lua_pushcfunction(L, FullCollect);
  detail::ProtectedCall(c, base, 0);
}

void ScriptState::Dispose() {
  if (g_main == this) g_main = nullptr;
  if (core_) core_->RequestClose();
}

bool ScriptState::IsDisposed() const { return !core_->Open() || core_->disposePending; }

void ScriptState::SetGameObjectPusher(GameObjectPusher pusher) { core_->gameObjectPusher = std::move(pusher); }

void ScriptState::SetGameObjectTable(std::function<ScriptTableRef(engine::GameObject&)> tableOf) {
  if (!tableOf) {
    core_->gameObjectPusher = nullptr;
    return;
  }
  std::weak_ptr<StateCore> weak = core_;
  core_->gameObjectPusher = [weak, tableOf = std::move(tableOf)](lua_State* L, engine::GameObject& go) {
    auto c = weak.lock();
    return c && tableOf(go).PushTo(L, *c);
  };
}

void ScriptState::PushGameObject(engine::GameObject* go) {
  RequireOpen(*core_);
  if (!lua_checkstack(core_->L, 1)) throw ScriptError("stack overflow", "");
  detail::PushEngineObject(core_->L, *core_, go);
}

void ScriptState::Push(const ScriptValue& value) {
  RequireOpen(*core_);
  if (!lua_checkstack(core_->L, 1)) throw ScriptError("stack overflow", "");
  detail::PushValue(core_->L, *core_, value);
}

ScriptValue ScriptState::ValueAt(int index) {
  if (!core_->Open()) return {};
  return detail::ToValue(core_->L, *core_, index);
}

lua_State* ScriptState::L() const { return core_->Open() ? core_->L : nullptr; }

void SetScriptErrorHook(ScriptError::Hook hook) { ScriptError::SetHook(std::move(hook)); }

ScriptError RaiseScriptError(std::string message, std::string stack) {
  ScriptError error(std::move(message), std::move(stack));
  ScriptError::Notify(error);
  ScriptError::NotePassage(error, ScriptError::Passage::IntoHost);
  return error;
}

}  // namespace luakit
