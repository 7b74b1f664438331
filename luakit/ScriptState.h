#pragma once
// One Lua state (LuaJIT) with the kit's libraries, helpers and classes. The constructor, in
// order: the kit's internal tables; the first state made becomes the kit's main state; a new
// Lua state; the standard libraries (base, package, table, io, os, string, math, debug, bit,
// jit, with ffi preloaded) and the kit's own table `luakit`; the kit's helper functions (print
// to the engine log, dofile/loadfile through the reader, the error handler); the host's native
// modules (the open hook); the kit's classes (the engine's); stack top 0; the search path
// (require reads through the reader). All use is on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "luakit/ScriptError.h"
#include "luakit/ScriptFileReader.h"
#include "luakit/ScriptRef.h"
#include "luakit/ScriptValue.h"

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace engine {
class GameObject;
}

namespace luakit {

namespace detail {
struct StateCore;
}

class ScriptState;

// The host's rule for pushing a game object: push something (its bound table) and return true,
// or return false to have the object pushed as userdata.
using GameObjectPusher = std::function<bool(lua_State*, engine::GameObject&)>;

struct ScriptStateOptions {
  std::shared_ptr<IScriptReader> reader;              // default: SearchPathReader
  std::function<void(lua_State*)> openNativeModules;  // after the kit's helpers
  std::function<void(lua_State*)> registerClasses;    // after the kit's own classes
};

class ScriptState {
 public:
  // Where the host opens its native modules (such as "pb") during construction.
  using OpenHook = std::function<void(ScriptState&)>;

  explicit ScriptState(ScriptStateOptions options = {});
  explicit ScriptState(const OpenHook& openNative);
  ~ScriptState();
  ScriptState(const ScriptState&) = delete;
  ScriptState& operator=(const ScriptState&) = delete;

  // The first state made and not yet disposed (or null).
  static ScriptState* Main();
  // The state that owns a Lua state (or one of its coroutines), or null.
  static ScriptState* Of(lua_State* L);

  // Runs the kit's start-up script once (the update events the looper raises).
  void Start();
  // Runs a script read through the reader; its results in order. Errors: ScriptError.
  ScriptValues RunFile(std::string_view name);
  ScriptValues RunChunk(std::string_view text, std::string_view chunkName = "chunk");

  // The global function (a dotted path such as "luakit.Update" is followed), or an empty
  // reference; a missing one is logged as a warning when asked.
  ScriptFunctionRef GetFunction(std::string_view name, bool logMissing = true);
  ScriptTableRef GetTable(std::string_view name);
  ScriptTableRef NewTable();

  // Search paths of the reader ('?' stands for the script name).
  void AddSearchPath(const std::string& pattern);
  bool RemoveSearchPath(std::string_view pattern);
  // The reader of scripts for RunFile, dofile, loadfile and require; null restores the default.
  void SetReader(std::shared_ptr<IScriptReader> reader);
  IScriptReader& reader() const;

  // At state creation: runs a native library's opener (protected) and leaves its first result
  // on the stack; the named form stores it as package.loaded[name] instead (for require).
  void OpenLibrary(lua_CFunction open);
  void OpenLibrary(const char* name, lua_CFunction open);
  // table[name] of the table at `index` (raw), pushed; SetField pops a value into it.
  void GetField(int index, const char* name);
  void SetField(int index, const char* name);
  int GetTop() const;
  void SetTop(int top);

  // Full garbage collection (protected: a script's finalizer may fail).
  void CollectGarbage();
  // Closes the Lua state (at once, or when the Lua code running now returns). References of
  // this state stop being alive; the kit's main state is cleared.
  void Dispose();
  bool IsDisposed() const;
  bool disposed() const { return IsDisposed(); }

  void SetGameObjectPusher(GameObjectPusher pusher);
  // The same rule given as a table to push instead (an empty or dead reference: the userdata).
  void SetGameObjectTable(std::function<ScriptTableRef(engine::GameObject&)> tableOf);

  // Pushes a game object by the push rule: nil when missing or destroyed, else what the rule
  // pushes, else the object's userdata.
  void PushGameObject(engine::GameObject* go);
  // Pushes a value, or reads the value at a stack index.
  void Push(const ScriptValue& value);
  ScriptValue ValueAt(int index);

  lua_State* L() const;
  detail::StateCore& core() const { return *core_; }

 private:
  void Prepare(const std::function<void()>& openNative, const std::function<void(lua_State*)>& registerClasses);
  void OpenKitTable();
  void InstallLoader();
  void SetUpSearchPath();
  std::shared_ptr<detail::StateCore> core_;
};

// The host's hook that logs and reports each script error the kit raises (ScriptError::SetHook).
void SetScriptErrorHook(ScriptError::Hook hook);
// Kit use: a ScriptError after the hook has seen it, for a throw.
ScriptError RaiseScriptError(std::string message, std::string stack);

}  // namespace luakit
