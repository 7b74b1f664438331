#include "luakit/ScriptState.h"

#include <filesystem>
#include <fstream>

#include "engine/Debug.h"

namespace luakit {

namespace {
ScriptState* g_main = nullptr;
std::function<void(const ScriptError&)> g_errorHook;
constexpr const char* kLastStack = "luakit.laststack";

// The kit's start-up script: update events that scripts subscribe to and the looper raises.
constexpr const char* kStartup = R"lua(
local function Event(name)
  local e = { name = name, handlers = {} }
  function e:Add(fn, obj) self.handlers[#self.handlers + 1] = { fn, obj } end
  function e:Remove(fn, obj)
    for i = #self.handlers, 1, -1 do
      local h = self.handlers[i]
      if h[1] == fn and h[2] == obj then table.remove(self.handlers, i) return end
    end
  end
  return e
end
local function raise(e, ...)
  local copy = { unpack(e.handlers) }
  for _, h in ipairs(copy) do
    if h[2] ~= nil then h[1](h[2], ...) else h[1](...) end
  end
end
UpdateBeat, LateUpdateBeat, FixedUpdateBeat = Event("Update"), Event("LateUpdate"), Event("FixedUpdate")
function luakit.Update(dt, unscaled) raise(UpdateBeat, dt, unscaled) end
function luakit.LateUpdate() raise(LateUpdateBeat) end
function luakit.FixedUpdate(dt) raise(FixedUpdateBeat, dt) end
)lua";

int Traceback(lua_State* L) {
  if (!lua_isstring(L, 1)) {
    lua_pushliteral(L, "(error object is not a string)");
    lua_replace(L, 1);
  }
  luaL_traceback(L, L, nullptr, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, kLastStack);
  lua_settop(L, 1);
  return 1;
}

int Print(lua_State* L) {
  std::string line;
  int n = lua_gettop(L);
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    if (i > 1) line += '\t';
    if (s) line.append(s, len);
    lua_pop(L, 1);
  }
  engine::Debug::Log(line);
  return 0;
}

// package.loaders entry: scripts through the state's reader.
int ReaderSearcher(lua_State* L) {
  std::string name = luaL_checkstring(L, 1);
  auto* reader = static_cast<IScriptReader*>(lua_touserdata(L, lua_upvalueindex(1)));
  std::string path = name;
  for (char& c : path)
    if (c == '.') c = '/';
  std::optional<std::string> bytes;
  std::string error;
  try {
    bytes = reader->Read(path);
    if (!bytes) error = "\n\t" + reader->NotFoundMessage(path);
  } catch (const std::exception& e) {
    error = std::string("\n\t") + e.what();
  }
  if (!bytes) {
    PushText(L, error);
    return 1;
  }
  std::string chunk = "@" + path;
  if (luaL_loadbuffer(L, bytes->data(), bytes->size(), chunk.c_str()) != 0) return lua_error(L);
  return 1;
}
}  // namespace

void SetScriptErrorHook(std::function<void(const ScriptError&)> hook) { g_errorHook = std::move(hook); }

ScriptError RaiseScriptError(std::string message, std::string stack) {
  ScriptError error(std::move(message), std::move(stack));
  if (g_errorHook) g_errorHook(error);
  return error;
}

void PushTracebackHandler(lua_State* L) {
  lua_pushnil(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kLastStack);
  lua_pushcfunction(L, Traceback);
}

std::string LastTraceback(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kLastStack);
  std::string s = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
  lua_pop(L, 1);
  return s;
}

std::optional<std::string> SearchPathReader::Read(std::string_view name) {
  for (const auto& p : patterns_) {
    std::string path = p;
    for (size_t at = path.find('?'); at != std::string::npos; at = path.find('?', at + name.size()))
      path.replace(at, 1, name);
    std::ifstream in(path, std::ios::binary);
    if (in) return std::string(std::istreambuf_iterator<char>(in), {});
  }
  return std::nullopt;
}

void SearchPathReader::AddSearchPath(const std::string& pattern) {
  if (std::find(patterns_.begin(), patterns_.end(), pattern) == patterns_.end()) patterns_.push_back(pattern);
}

std::string SearchPathReader::NotFoundMessage(std::string_view name) {
  std::string out = "script '" + std::string(name) + "' not found:";
  for (const auto& p : patterns_) out += "\n\tno file '" + p + "'";
  return out;
}

ScriptState::ScriptState(ScriptStateOptions options) : core_(std::make_shared<StateCore>()) {
  reader_ = options.reader ? options.reader : std::make_shared<SearchPathReader>();
  if (!g_main) g_main = this;
  lua_State* L = luaL_newstate();
  if (!L) throw std::bad_alloc();
  core_->L = L;
  luaL_openlibs(L);  // base, package, table, io, os, string, math, debug, bit, jit; ffi preloaded
  InstallCore(L, core_);
  lua_newtable(L);
  lua_setglobal(L, "luakit");
  lua_pushcfunction(L, Print);
  lua_setglobal(L, "print");
  // Our reader goes right after package.preload.
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaders");
  int n = static_cast<int>(lua_objlen(L, -1));
  for (int i = n; i >= 2; --i) {
    lua_rawgeti(L, -1, i);
    lua_rawseti(L, -2, i + 1);
  }
  lua_pushlightuserdata(L, reader_.get());
  lua_pushcclosure(L, ReaderSearcher, 1);
  lua_rawseti(L, -2, 2);
  lua_pop(L, 2);
  if (options.openNativeModules) options.openNativeModules(L);
  RegisterEngineClasses(L);
  if (options.registerClasses) options.registerClasses(L);
  lua_settop(L, 0);
}

ScriptState::~ScriptState() { Dispose(); }

ScriptState* ScriptState::Main() { return g_main; }

void ScriptState::Dispose() {
  if (!core_->L) return;
  lua_State* L = core_->L;
  core_->L = nullptr;  // references now read as not alive
  lua_close(L);
  if (g_main == this) g_main = nullptr;
}

void ScriptState::Start() { RunChunk(kStartup, "luakit"); }

ScriptValues ScriptState::RunChunk(std::string_view text, std::string_view chunkName) {
  lua_State* L = core_->L;
  if (!L) throw RaiseScriptError("the Lua state is disposed", "");
  int top = lua_gettop(L);
  std::string name(chunkName);
  if (luaL_loadbuffer(L, text.data(), text.size(), name.c_str()) != 0) {
    std::string message = lua_tostring(L, -1);
    lua_settop(L, top);
    throw RaiseScriptError(message, "");
  }
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  ScriptFunctionRef chunk(core_, ref);
  return chunk.Call();
}

ScriptValues ScriptState::RunFile(std::string_view name) {
  auto bytes = reader_->Read(name);
  if (!bytes) throw RaiseScriptError(reader_->NotFoundMessage(name), "");
  return RunChunk(*bytes, "@" + std::string(name));
}

namespace {
// Pushes the value at a dotted global path ("a.b.c"), or nil.
void PushGlobalPath(lua_State* L, std::string_view name) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  size_t start = 0;
  while (start <= name.size()) {
    size_t dot = name.find('.', start);
    std::string part(name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_pushnil(L);
      return;
    }
    lua_getfield(L, -1, part.c_str());
    lua_remove(L, -2);
    if (dot == std::string_view::npos) return;
    start = dot + 1;
  }
}
}  // namespace

ScriptFunctionRef ScriptState::GetFunction(std::string_view name, bool logMissing) {
  lua_State* L = core_->L;
  if (!L) return {};
  PushGlobalPath(L, name);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    if (logMissing) engine::Debug::LogWarning("Lua function " + std::string(name) + " does not exist");
    return {};
  }
  return ScriptFunctionRef(core_, luaL_ref(L, LUA_REGISTRYINDEX));
}

ScriptTableRef ScriptState::GetTable(std::string_view name) {
  lua_State* L = core_->L;
  if (!L) return {};
  PushGlobalPath(L, name);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return {};
  }
  return ScriptTableRef(core_, luaL_ref(L, LUA_REGISTRYINDEX));
}

void ScriptState::AddSearchPath(const std::string& pattern) { reader_->AddSearchPath(pattern); }

void ScriptState::OpenLibrary(const char* name, lua_CFunction open) {
  lua_State* L = core_->L;
  int top = lua_gettop(L);
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaded");
  lua_pushcfunction(L, open);
  lua_pushstring(L, name);
  lua_call(L, 1, 1);
  lua_setfield(L, -2, name);
  lua_settop(L, top);
}

void ScriptState::SetGameObjectPusher(GameObjectPusher pusher) { luakit::SetGameObjectPusher(core_->L, std::move(pusher)); }
void ScriptState::SetTop(int top) {
  if (core_->L) lua_settop(core_->L, top);
}
void ScriptState::CollectGarbage() {
  if (core_->L) lua_gc(core_->L, LUA_GCCOLLECT, 0);
}

}  // namespace luakit
