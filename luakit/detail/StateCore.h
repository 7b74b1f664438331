#pragma once
// The inside of one script state: the Lua state, its class registry and the shared pieces that
// references, bound functions and conversions reach. Host code uses ScriptState, Binder.h and
// Lua.h rather than this header.
#include <lua.hpp>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "luakit/ScriptError.h"
#include "luakit/detail/TypeKey.h"

namespace engine {
class Object;
class GameObject;
}  // namespace engine

namespace luakit {

class ScriptState;
class ScriptTableRef;
class IScriptReader;
using GameObjectPusher = std::function<bool(lua_State*, engine::GameObject&)>;

// A misuse of the registration interface (a class named twice, a base that is not registered).
class BindError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

namespace detail {

struct StateCore;
struct ClassInfo;
struct FunctionEntry;

// A bad argument, a wrong type or a destroyed object inside a bound call; it becomes a Lua error.
class ArgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A bad argument whose message already names it by its place on the stack (the text checks
// bindings written by hand use); a bound function passes it on unchanged.
class ArgErrorAsIs : public ArgError {
 public:
  using ArgError::ArgError;
};

// The userdata body of every bound object. Owned objects are kept alive by the script; engine
// objects are held weakly and read as gone once destroyed.
struct Box {
  const ClassInfo* cls = nullptr;
  std::shared_ptr<void> strong;
  std::weak_ptr<engine::Object> weak;
};

// One overload of a bound function: arity, a type test for overload choice and the call.
struct Callable {
  virtual ~Callable() = default;
  int minArgs = 0;
  int maxArgs = 0;
  // Arguments are at 1..n.
  virtual bool Accepts(lua_State* L, StateCore& c, int n) const = 0;
  // Pushes the results and returns their count; throws on bad arguments.
  virtual int Invoke(lua_State* L, StateCore& c, const FunctionEntry& entry) = 0;
  // "(string, number)", for the no-overload message.
  virtual std::string Signature(StateCore& c) const = 0;
};

// A Lua-visible function: a name and its overloads in declared order.
struct FunctionEntry {
  enum class Kind { Function, Method, Getter, Setter };
  StateCore* core = nullptr;
  std::string name;  // "GameObject.Find", "GameObject:SetActive", "GameObject.name"
  Kind kind = Kind::Function;
  bool instance = false;  // argument 1 is self (methods and instance properties)
  std::vector<Callable*> overloads;
  int Call(lua_State* L) const;
  // "bad argument #i to 'name' (detail)", numbering the user's arguments (self excluded).
  std::string ArgMessage(int index, std::string_view detail) const;
};

struct ClassInfo {
  StateCore* core = nullptr;
  std::string name;
  const void* key = nullptr;             // null for modules (static-only tables)
  const std::type_info* type = nullptr;  // the C++ type, for pushes by dynamic type
  bool engine = false;                   // an engine object: held weakly
  ClassInfo* base = nullptr;
  void* (*toBase)(void*) = nullptr;      // this type's pointer to the base's pointer
  bool (*isInstance)(engine::Object*) = nullptr;  // engine classes: dynamic type test
  int depth = 0;                         // number of registered bases above
  // Registry references of the Lua tables.
  int members = LUA_NOREF;   // the global class table: functions, statics, constants
  int metatable = LUA_NOREF; // instances' metatable
  int getters = LUA_NOREF, setters = LUA_NOREF, staticGetters = LUA_NOREF, staticSetters = LUA_NOREF;
  std::map<std::string, FunctionEntry*, std::less<>> functions;
  std::function<bool(void*, void*)> eq;          // both pointers of this class
  std::function<std::string(void*)> tostring;

  bool IsA(const void* otherKey) const;
  // The pointer `p` of this class as a pointer of class `otherKey`; null when unrelated.
  void* CastTo(void* p, const void* otherKey) const;
};

struct StateCore : std::enable_shared_from_this<StateCore> {
  lua_State* L = nullptr;
  ScriptState* owner = nullptr;
  bool closing = false;  // lua_close is running: references are dead, nothing is called
  int callDepth = 0;     // Lua frames on the C++ stack; a dispose waits for 0
  bool disposePending = false;
  std::shared_ptr<StateCore> keepAlive;  // set when the owner is destroyed inside a call

  // Helper functions and tables, as registry references.
  int tracebackRef = LUA_NOREF;  // the message handler of every protected call
  int getRef = LUA_NOREF;        // (t, k) -> t[k]
  int setRef = LUA_NOREF;        // (t, k, v) -> t[k] = v
  int pathRef = LUA_NOREF;       // ("a.b.c") -> the global at that path
  int cacheRef = LUA_NOREF;      // address -> userdata, weak values
  int eqRef = LUA_NOREF;         // one __eq shared by every class (Lua compares metamethods)
  int callableMetaRef = LUA_NOREF;  // metatable of C++ callbacks pushed to Lua
  std::string lastTraceback;
  std::string forwardedError;  // the message of a ScriptError passed back into Lua
  bool started = false;

  std::vector<std::unique_ptr<ClassInfo>> classStore;
  std::vector<std::unique_ptr<FunctionEntry>> functionStore;
  std::vector<std::unique_ptr<Callable>> callableStore;
  std::unordered_map<const void*, ClassInfo*> byKey;
  std::unordered_map<std::type_index, ClassInfo*> byType;
  std::map<std::string, ClassInfo*, std::less<>> byName;
  std::vector<ClassInfo*> engineClasses;  // most derived first
  std::unordered_map<std::type_index, ClassInfo*> engineDynamic;  // cache: dynamic type -> class
  std::map<std::string, std::string, std::less<>> typeNames;  // engine type name -> class name

  GameObjectPusher gameObjectPusher;
  std::shared_ptr<IScriptReader> reader;

  bool Open() const { return L && !closing; }
  ClassInfo* FindClass(const void* key) const;
  std::string ClassName(const void* key) const;
  // Closes the Lua state now, or when the outermost call returns.
  void RequestClose();
  void CloseNow();
};

// Counts a C++-to-Lua call so that a dispose from inside it waits until it has returned, and
// keeps the core alive until then.
class CallGuard {
 public:
  // No shared count per call (two atomic operations on every call): a state destroyed while
  // calls run parks its core in keepAlive, released when the outermost call returns.
  explicit CallGuard(StateCore& c) : c_(&c) { ++c_->callDepth; }
  ~CallGuard() {
    if (--c_->callDepth == 0 && (c_->disposePending || c_->keepAlive)) Finish();
  }
  CallGuard(const CallGuard&) = delete;
  CallGuard& operator=(const CallGuard&) = delete;

 private:
  void Finish();  // the outermost call returned: a pending dispose, then the parked core
  StateCore* c_;
};

// Restores the stack top when a scope ends, also on a throw.
class TopGuard {
 public:
  explicit TopGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
  ~TopGuard() { lua_settop(L_, top_); }
  int top() const { return top_; }
  TopGuard(const TopGuard&) = delete;
  TopGuard& operator=(const TopGuard&) = delete;

 private:
  lua_State* L_;
  int top_;
};

// ---- functions of the core (StateCore.cpp) ----

// The metatable key whose value marks a userdata as a box of a class (light userdata ClassInfo*).
void* BoxTag();
// The core of a Lua state (or of one of its coroutines), kept in the registry; null for a state
// that is not the kit's.
void RegisterCore(lua_State* L, StateCore& c);
StateCore* CoreOf(lua_State* L);
void MakeCallableMetatable(lua_State* L, StateCore& c);
void MakeSharedEq(lua_State* L, StateCore& c);  // Binder.cpp

// A held registry value shared by the copies of one reference.
struct RefBlock {
  RefBlock(std::weak_ptr<StateCore> c, int r) : core(std::move(c)), ref(r) {}
  ~RefBlock() { Release(); }
  RefBlock(const RefBlock&) = delete;
  RefBlock& operator=(const RefBlock&) = delete;
  // Frees the registry slot while the state is open; a closed state took it with it.
  void Release();

  std::weak_ptr<StateCore> core;
  StateCore* rawCore = nullptr;  // the same core, used only while `core` has not expired
  int ref = LUA_NOREF;
  int count = 1;
};

// Our box at `idx`, or null for any other value (including another state's boxes).
Box* TestBox(lua_State* L, StateCore& c, int idx);
// The type of the value at `idx` for messages: a class name or the Lua type name.
std::string TypeNameAt(lua_State* L, StateCore& c, int idx);

// Pushes an owned object (or nil for null). `dynamicType` and `mostDerived` are set for
// polymorphic types so that the object is pushed as its most derived registered class.
void PushOwned(lua_State* L, StateCore& c, const void* key, std::shared_ptr<void> object,
               const std::type_info* dynamicType, void* mostDerived);
// Pushes an engine object: nil when null or destroyed; a game object through the state's push
// rule; otherwise a userdata of its most derived registered class.
void PushEngineObject(lua_State* L, StateCore& c, engine::Object* object);

// Runs a protected call of the function below `nargs` arguments on top of the stack, with the
// traceback handler. On success the results are left on the stack and their count returned; on
// failure the stack is restored to `base` (the top before the function was pushed) and a
// ScriptError is raised.
int ProtectedCall(StateCore& c, int base, int nargs);
// Reads the error value on top of the stack into a message and raises it as ScriptError,
// restoring the stack to `base` first.
[[noreturn]] void RaiseError(StateCore& c, int base, std::string stackText);

// Pushes "where: message" (the position of the calling Lua line, when there is one).
void PushErrorMessage(lua_State* L, const char* message, bool withPosition);
// A ScriptError (already seen by the hook) goes on into Lua as a Lua error: when it comes back
// to C++ unchanged it is raised again without a second report.
void NoteForwardedError(lua_State* L, const ScriptError& e);
// True inside a catch (...) whose exception is not a C++ one (a Lua error unwinding).
bool IsForeignException();

// Runs fn (which pushes results and returns their count) and turns a C++ exception into a Lua
// error that is raised only after fn's frame and its destructors are gone. A Lua error passing
// through (LuaJIT unwinds C++ frames) is left alone.
template <class F>
int Guarded(lua_State* L, F&& fn) {
  bool failed = false;
  int results = 0;
  try {
    results = fn();
  } catch (const ScriptError& e) {
    NoteForwardedError(L, e);
    PushErrorMessage(L, e.what(), false);  // already carries its own position
    failed = true;
  } catch (const std::exception& e) {
    PushErrorMessage(L, e.what(), true);
    failed = true;
  } catch (...) {
    if (IsForeignException()) throw;
    PushErrorMessage(L, "unknown C++ exception", true);
    failed = true;
  }
  if (failed) return lua_error(L);
  return results;
}

// The kit's C functions for every bound function and class.
int DispatchFunction(lua_State* L);

}  // namespace detail
}  // namespace luakit
