#pragma once
// One Lua state (LuaJIT) with the kit's libraries, helpers and class registry. The first state
// made is the kit's main state. All use is on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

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

class ScriptState {
 public:
  // Where the host opens its native modules (such as "pb") during construction, after the
  // kit's helper functions and before the kit's base classes.
  using OpenHook = std::function<void(ScriptState&)>;

  explicit ScriptState(const OpenHook& openNative = {});
  ~ScriptState();
  ScriptState(const ScriptState&) = delete;
  ScriptState& operator=(const ScriptState&) = delete;

  // The first state made and not yet disposed (or null).
  static ScriptState* Main();

  // Runs the kit's start-up scripts (the update events the looper raises).
  void Start();
  // Runs a script read through the file reader; its results in order. Errors: ScriptError.
  ScriptValues RunFile(std::string_view name);
  ScriptValues RunChunk(std::string_view text, std::string_view chunkName = "chunk");

  // The global function (a dotted path such as "luakit.Update" is followed), or an empty
  // reference; a missing one is logged when asked.
  ScriptFunctionRef GetFunction(std::string_view name, bool logMissing = true);
  ScriptTableRef GetTable(std::string_view name);
  // A new empty table.
  ScriptTableRef NewTable();

  // Search paths of the file reader ('?' stands for the script name).
  bool AddSearchPath(std::string path, bool front = false);
  bool RemoveSearchPath(std::string_view path);
  // The reader of scripts for RunFile, dofile, loadfile and require; null restores the default.
  void SetFileReader(std::shared_ptr<ScriptFileReader> reader);
  ScriptFileReader& fileReader() const;

  // At state creation: runs a native library's opener and leaves its first result on the stack.
  void OpenLibrary(lua_CFunction open);
  // table[name] of the table at `index` (raw), pushed; SetField pops a value into it.
  void GetField(int index, const char* name);
  void SetField(int index, const char* name);
  int GetTop() const;
  void SetTop(int top);

  // Full garbage collection.
  void CollectGarbage();
  // Closes the Lua state (at once, or when the Lua code running now returns). References of
  // this state stop being alive; the kit's main state is cleared.
  void Dispose();
  bool IsDisposed() const;

  // The host's rule for pushing a game object: a table to push instead of the object's
  // userdata (an empty or dead reference pushes the userdata).
  using GameObjectPusher = std::function<ScriptTableRef(engine::GameObject&)>;
  void SetGameObjectPusher(GameObjectPusher pusher);

  // Pushes a value, or reads the value at a stack index.
  void Push(const ScriptValue& value);
  ScriptValue ValueAt(int index);

  lua_State* L() const;
  detail::StateCore& core() const { return *core_; }

 private:
  void Prepare(const OpenHook& openNative);
  void OpenKitTable();
  void SetUpSearchPath();
  std::shared_ptr<detail::StateCore> core_;
};

}  // namespace luakit
