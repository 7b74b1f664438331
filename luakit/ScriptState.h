#pragma once
// The one Lua state of a run: standard libraries with ffi preloaded, the kit's helpers, the
// host's native modules, the engine classes; scripts read through a replaceable reader.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "luakit/Lua.h"
#include "luakit/ScriptValue.h"

namespace luakit {

// Where scripts come from (the host plugs in its resolver).
class IScriptReader {
 public:
  virtual ~IScriptReader() = default;
  virtual std::optional<std::string> Read(std::string_view name) = 0;
  virtual void AddSearchPath(const std::string& pattern) = 0;
  virtual std::string NotFoundMessage(std::string_view name) = 0;
};

// Plain files through search patterns with '?' standing for the name ("dir/?.lua").
class SearchPathReader : public IScriptReader {
 public:
  std::optional<std::string> Read(std::string_view name) override;
  void AddSearchPath(const std::string& pattern) override;
  std::string NotFoundMessage(std::string_view name) override;

 private:
  std::vector<std::string> patterns_;
};

struct ScriptStateOptions {
  std::shared_ptr<IScriptReader> reader;                // default: SearchPathReader
  std::function<void(lua_State*)> openNativeModules;   // runs after the kit's helpers
  std::function<void(lua_State*)> registerClasses;     // after the kit's own classes
};

class ScriptState {
 public:
  explicit ScriptState(ScriptStateOptions options = {});
  ~ScriptState();
  ScriptState(const ScriptState&) = delete;
  ScriptState& operator=(const ScriptState&) = delete;

  // The first state made (until it is disposed).
  static ScriptState* Main();

  // Runs the kit's start-up script (the update events the looper raises).
  void Start();
  ScriptValues RunFile(std::string_view name);
  ScriptValues RunChunk(std::string_view text, std::string_view chunkName = "chunk");
  // The global (dotted names allowed), or a reference that is not alive.
  ScriptFunctionRef GetFunction(std::string_view name, bool logMissing = true);
  ScriptTableRef GetTable(std::string_view name);
  void AddSearchPath(const std::string& pattern);
  // Calls open (a luaopen_* function) and stores its first result in package.loaded[name].
  void OpenLibrary(const char* name, lua_CFunction open);
  void SetGameObjectPusher(GameObjectPusher pusher);
  void SetTop(int top);
  void CollectGarbage();
  void Dispose();
  bool disposed() const { return !core_->L; }
  lua_State* L() const { return core_->L; }
  IScriptReader& reader() { return *reader_; }

 private:
  std::shared_ptr<StateCore> core_;
  std::shared_ptr<IScriptReader> reader_;
};

// A hook the host installs to log and report a script error when the kit raises one.
void SetScriptErrorHook(std::function<void(const ScriptError&)> hook);
// Kit use: builds the error (running the hook) for a throw.
ScriptError RaiseScriptError(std::string message, std::string stack);
// Kit use: the message handler for protected calls, and the stack text it recorded.
void PushTracebackHandler(lua_State* L);
std::string LastTraceback(lua_State* L);

// Registers GameObject, Component, Transform, Object, Application, Time, PlayerPrefs, Debug, Input.
void RegisterEngineClasses(lua_State* L);

}  // namespace luakit
