#pragma once
// Values crossing between Lua and C++, and the references that keep Lua tables and functions
// alive from C++. A reference is safe after its state is gone: it is then not alive and is
// never called.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Object.h"

struct lua_State;

namespace luakit {

// The state's shared core: references see through it whether the state still lives.
struct StateCore {
  lua_State* L = nullptr;
};

// A Lua error (or too little stack) raised in C++ after the stack was restored.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(std::string message, std::string stack);
  const std::string& stack() const { return stack_; }

 private:
  std::string stack_;
};

// ToTextMap met a nil value.
class NullReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ScriptFunctionRef;
class ScriptTableRef;
class ScriptTableEntries;

// nil, boolean, number, string (bytes), table, function, engine object.
using ScriptValue = std::variant<std::monostate, bool, double, std::string, ScriptTableRef, ScriptFunctionRef,
                                 engine::Ref<engine::Object>>;
using ScriptValues = std::vector<ScriptValue>;

// Shared by every copy of one reference; Dispose (or the last copy) releases the registry slot.
class RefBase {
 public:
  RefBase() = default;
  RefBase(std::shared_ptr<StateCore> core, int ref);
  bool IsAlive() const;
  void Dispose();
  // Pushes the referenced value; the caller checked IsAlive.
  void Push(lua_State* L) const;
  lua_State* state() const;

 private:
  struct Slot {
    std::weak_ptr<StateCore> core;
    int ref;
    bool disposed = false;
    ~Slot();
    void Release();
  };
  std::shared_ptr<Slot> slot_;
};

class ScriptFunctionRef : public RefBase {
 public:
  using RefBase::RefBase;
  ScriptValues Call() const;
  ScriptValues Call(const ScriptValues& args) const;
  ScriptValues Call(const ScriptValue& self, const ScriptValues& args) const;
};

class ScriptTableRef : public RefBase {
 public:
  using RefBase::RefBase;
  // Protected index that honours metamethods; nil when the key is absent.
  ScriptValue Get(std::string_view key) const;
  void Set(std::string_view key, const ScriptValue& value) const;
  ScriptTableEntries ToEntries() const;
};

// The key/value pairs of a table (raw, in the table's order).
class ScriptTableEntries {
 public:
  std::vector<std::pair<ScriptValue, ScriptValue>> entries;
  // String keys only (later duplicates win); other keys are skipped.
  std::map<std::string, ScriptValue> ToObjectMap() const;
  // The same with each value's text form; a nil value throws NullReferenceError.
  std::map<std::string, std::string> ToTextMap() const;
};

std::string ToText(const ScriptValue& v);

}  // namespace luakit
