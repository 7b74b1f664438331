#pragma once
// Held Lua values: a function (ScriptFunctionRef) or a table (ScriptTableRef) kept in the
// registry of their state. Copies share one reference count, the way references to one held
// object do: Dispose drops a count, and at 0 the Lua value is released for every copy. A
// reference whose state is gone is not alive and is never called.
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

struct lua_State;

namespace luakit {

class ScriptValue;
using ScriptValues = std::vector<ScriptValue>;
class ScriptTableEntries;

namespace detail {
struct StateCore;
struct RefBlock;
}  // namespace detail

class ScriptRef {
 public:
  ScriptRef() = default;

  // Held, counted above 0, and its state open.
  bool IsAlive() const;
  int RefCount() const;
  void AddRef();
  // Drops one count; at 0 the Lua value is released. Safe on an empty or dead reference.
  void Dispose();
  // Both name the same held value (copies of one reference).
  bool SameAs(const ScriptRef& other) const { return block_ && block_ == other.block_; }
  // Both alive in one state and holding one Lua value (two references may hold one function).
  bool HoldsSameValue(const ScriptRef& other) const;

  // Kit use: holds the value at `idx` of the state's stack (count 1).
  static std::shared_ptr<detail::RefBlock> Hold(lua_State* L, detail::StateCore& c, int idx);
  // Kit use: pushes the value and returns true; pushes nothing and returns false when dead
  // or held by another state.
  bool PushTo(lua_State* L, const detail::StateCore& c) const;
  // Kit use: the open state core while alive, else null.
  detail::StateCore* LiveCore() const;
  // Kit use: the registry slot (valid while alive).
  int HeldRef() const;
  // Kit use: the shared block, for the call path's checks without a call per check.
  const detail::RefBlock* Block() const { return block_.get(); }

 protected:
  explicit ScriptRef(std::shared_ptr<detail::RefBlock> block) : block_(std::move(block)) {}
  std::shared_ptr<detail::RefBlock> block_;
};

class ScriptFunctionRef : public ScriptRef {
 public:
  ScriptFunctionRef() = default;
  explicit ScriptFunctionRef(std::shared_ptr<detail::RefBlock> block) : ScriptRef(std::move(block)) {}

  // Protected calls; results in order (nil as an empty value). A Lua error, or too little
  // stack for the arguments, raises ScriptError after the stack is restored. A reference that
  // is not alive is not called and gives no results.
  ScriptValues Call() const;
  ScriptValues Call(const ScriptValues& args) const;
  // A fixed pack (`fn.Call({1, "a"})` builds no vector): each argument is pushed from it.
  ScriptValues Call(std::initializer_list<ScriptValue> args) const;
  ScriptValues Call(std::span<const ScriptValue> args) const;
  ScriptValues Call(const ScriptValue& self, const ScriptValues& args) const;
  ScriptValues Call(const ScriptValue& self, std::initializer_list<ScriptValue> args) const;
  // The same call into a fixed pack of results (for hot callers: no vector either way): the
  // first results.size() results are stored, the rest of the pack set to nil; returns how many
  // results the function gave (0 when the reference is not alive).
  int CallInto(std::span<const ScriptValue> args, std::span<ScriptValue> results) const;
  int CallInto(const ScriptValue& self, std::span<const ScriptValue> args, std::span<ScriptValue> results) const;
  // Self a held table (or function) of this state, pushed without a copy of the reference; one
  // that is released or of another state fails the call as a bad argument.
  int CallInto(const ScriptRef& self, std::span<const ScriptValue> args, std::span<ScriptValue> results) const;
};

class ScriptTableRef : public ScriptRef {
 public:
  ScriptTableRef() = default;
  explicit ScriptTableRef(std::shared_ptr<detail::RefBlock> block) : ScriptRef(std::move(block)) {}

  // t[key] as a protected index that honours metamethods (a field inherited through the
  // metatable, such as a class method, is found). A Lua error raises ScriptError after the
  // stack is restored. A dead table gives nil.
  ScriptValue Get(const ScriptValue& key) const;
  // t[key] = value, protected and honouring metamethods likewise. A dead table is left alone.
  void Set(const ScriptValue& key, const ScriptValue& value) const;
  // The raw length (#t without metamethods); 0 when dead.
  int Length() const;
  // A snapshot of the table's own entries (no metamethods); empty when dead.
  ScriptTableEntries ToEntries() const;
};

}  // namespace luakit
