#include "luakit/ScriptRef.h"

#include <algorithm>
#include <string>

#include "luakit/ScriptTableEntries.h"
#include "luakit/ScriptValue.h"
#include "luakit/detail/Stack.h"

namespace luakit {

using detail::StateCore;

void detail::RefBlock::Release() {
  if (ref == LUA_NOREF) return;
  if (auto c = core.lock(); c && c->Open()) luaL_unref(c->L, LUA_REGISTRYINDEX, ref);
  ref = LUA_NOREF;
}

std::shared_ptr<detail::RefBlock> ScriptRef::Hold(lua_State* L, StateCore& c, int idx) {
  lua_pushvalue(L, idx);
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  auto block = std::make_shared<detail::RefBlock>(c.weak_from_this(), ref);
  block->rawCore = &c;
  return block;
}

StateCore* ScriptRef::LiveCore() const {
  if (!block_ || block_->count <= 0 || block_->ref == LUA_NOREF) return nullptr;
  // Main thread only: a core that has not expired stays for this call (no lock, no count).
  if (block_->core.expired()) return nullptr;
  StateCore* c = block_->rawCore;
  return c->Open() ? c : nullptr;
}

int ScriptRef::HeldRef() const { return block_ ? block_->ref : LUA_NOREF; }

bool ScriptRef::IsAlive() const { return LiveCore() != nullptr; }

bool ScriptRef::HoldsSameValue(const ScriptRef& other) const {
  StateCore* core = LiveCore();
  if (!core || core != other.LiveCore()) return false;
  lua_State* L = core->L;
  if (!lua_checkstack(L, 2)) return false;
  int top = lua_gettop(L);
  bool same = PushTo(L, *core) && other.PushTo(L, *core) && lua_rawequal(L, -1, -2);
  lua_settop(L, top);
  return same;
}

int ScriptRef::RefCount() const { return block_ ? block_->count : 0; }

void ScriptRef::AddRef() {
  if (block_ && block_->count > 0) ++block_->count;
}

void ScriptRef::Dispose() {
  if (!block_ || block_->count <= 0) return;
  if (--block_->count == 0) block_->Release();
}

bool ScriptRef::PushTo(lua_State* L, const StateCore& c) const {
  if (LiveCore() != &c) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, block_->ref);
  return true;
}

namespace {

// A value that cannot be pushed (one held by another state, an unregistered class) fails the
// call like a Lua error would: ScriptError, stack restored.
template <class F>
void PushArguments(lua_State* L, StateCore&, int base, F&& push) {
  try {
    push();
  } catch (const detail::ArgError& e) {
    lua_settop(L, base);
    ScriptError::Raise(std::string("bad argument: ") + e.what(), "");
  }
}

// Numbers are most arguments and results: straight to and from the stack.
inline void PushFast(lua_State* L, StateCore& c, const ScriptValue& v) {
  if (const double* d = std::get_if<double>(&v))
    lua_pushnumber(L, *d);
  else
    detail::PushValue(L, c, v);
}

inline void ReadFast(lua_State* L, StateCore& c, int idx, ScriptValue& out) {
  if (lua_type(L, idx) == LUA_TNUMBER) {
    const double d = lua_tonumber(L, idx);
    if (double* slot = std::get_if<double>(&out))
      *slot = d;  // a pack reused call after call holds a number already
    else
      out.storage().emplace<double>(d);
  } else {
    out = detail::ToValue(L, c, idx);
  }
}

// The arguments are pushed straight from the caller's pack: no vector is built for a call.
// `take(L, c, first, n)` reads the n results from stack index `first` before the stack is reset.
struct Self {
  const ScriptValue* value = nullptr;
  const ScriptRef* ref = nullptr;  // a held table or function, pushed from its registry slot
  bool present() const { return value || ref; }
};

// The core of a held value while it is alive, without a call: the hot path's LiveCore.
inline StateCore* LiveCoreOf(const detail::RefBlock* b) {
  if (!b || b->count <= 0 || b->ref == LUA_NOREF || b->core.expired()) return nullptr;
  StateCore* c = b->rawCore;
  return c->Open() ? c : nullptr;
}

template <class Take>
auto CallWith(const ScriptFunctionRef& fn, Self self, std::span<const ScriptValue> args, Take&& take)
    -> decltype(take(nullptr, nullptr, 0, 0)) {
  const detail::RefBlock* held = fn.Block();
  StateCore* c = LiveCoreOf(held);
  if (!c) return take(nullptr, nullptr, 0, 0);  // not alive: no results
  lua_State* L = c->L;
  detail::CallGuard depth(*c);
  const int nargs = static_cast<int>(args.size()) + (self.present() ? 1 : 0);
  // Room for the handler, the function, the arguments and a result read (as BeginCall).
  if (!lua_checkstack(L, nargs + 4))
    ScriptError::Raise("stack overflow: no room for " + std::to_string(nargs) + " arguments", "");
  const int base = lua_gettop(L);  // the top before the call
  struct Restore {
    lua_State* L;
    int top;
    ~Restore() { lua_settop(L, top); }
  } restore{L, base};
  lua_rawgeti(L, LUA_REGISTRYINDEX, c->tracebackRef);
  lua_rawgeti(L, LUA_REGISTRYINDEX, held->ref);
  if (self.ref) {
    // A held self of this state goes straight from its registry slot.
    const detail::RefBlock* s = self.ref->Block();
    if (LiveCoreOf(s) == c)
      lua_rawgeti(L, LUA_REGISTRYINDEX, s->ref);
    else
      PushArguments(L, *c, base, [] {
        throw detail::ArgError("self is a reference that is released or held by another script state");
      });
  }
  if (self.value || !args.empty())
    PushArguments(L, *c, base, [&] {
      if (self.value) detail::PushValue(L, *c, *self.value);
      for (const auto& a : args) PushFast(L, *c, a);
    });
  // ProtectedCall's work, inline on this path.
  c->lastTraceback.clear();
  if (lua_pcall(L, nargs, LUA_MULTRET, base + 1) != 0) detail::RaiseError(*c, base, std::move(c->lastTraceback));
  c->forwardedError.clear();
  const int n = lua_gettop(L) - base - 1;
  // Reading a table or function result takes one slot; the call's own slots cover n <= nargs + 1.
  if (n > nargs + 1 && !lua_checkstack(L, 2)) ScriptError::Raise("stack overflow while reading results", "");
  return take(L, c, base + 2, n);
}

ScriptValues CallToVector(const ScriptFunctionRef& fn, Self self, std::span<const ScriptValue> args) {
  return CallWith(fn, self, args, [](lua_State* L, StateCore* c, int first, int n) {
    ScriptValues out;
    if (!L) return out;
    out.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) ReadFast(L, *c, first + i, out[static_cast<size_t>(i)]);
    return out;
  });
}

int CallToSpan(const ScriptFunctionRef& fn, Self self, std::span<const ScriptValue> args,
               std::span<ScriptValue> results) {
  return CallWith(fn, self, args, [&](lua_State* L, StateCore* c, int first, int n) {
    if (!L) {
      for (auto& r : results) r = ScriptValue();
      return 0;
    }
    const int kept = std::min(n, static_cast<int>(results.size()));
    for (int i = 0; i < kept; ++i) ReadFast(L, *c, first + i, results[static_cast<size_t>(i)]);
    for (size_t i = static_cast<size_t>(kept); i < results.size(); ++i) results[i] = ScriptValue();
    return n;
  });
}

}  // namespace

ScriptValues ScriptFunctionRef::Call() const { return CallToVector(*this, {}, {}); }

ScriptValues ScriptFunctionRef::Call(const ScriptValues& args) const { return CallToVector(*this, {}, args); }

ScriptValues ScriptFunctionRef::Call(std::initializer_list<ScriptValue> args) const {
  return CallToVector(*this, {}, {args.begin(), args.size()});
}

ScriptValues ScriptFunctionRef::Call(std::span<const ScriptValue> args) const {
  return CallToVector(*this, {}, args);
}

ScriptValues ScriptFunctionRef::Call(const ScriptValue& self, const ScriptValues& args) const {
  return CallToVector(*this, {&self, nullptr}, args);
}

ScriptValues ScriptFunctionRef::Call(const ScriptValue& self, std::initializer_list<ScriptValue> args) const {
  return CallToVector(*this, {&self, nullptr}, {args.begin(), args.size()});
}

int ScriptFunctionRef::CallInto(std::span<const ScriptValue> args, std::span<ScriptValue> results) const {
  return CallToSpan(*this, {}, args, results);
}

int ScriptFunctionRef::CallInto(const ScriptRef& self, std::span<const ScriptValue> args,
                                std::span<ScriptValue> results) const {
  return CallToSpan(*this, {nullptr, &self}, args, results);
}

int ScriptFunctionRef::CallInto(const ScriptValue& self, std::span<const ScriptValue> args,
                                std::span<ScriptValue> results) const {
  return CallToSpan(*this, {&self, nullptr}, args, results);
}

ScriptValue ScriptTableRef::Get(const ScriptValue& key) const {
  StateCore* c = LiveCore();
  if (!c) return {};
  lua_State* L = c->L;
  detail::CallGuard depth(*c);
  detail::TopGuard restore(L);
  int base = detail::BeginCall(*c, 2);
  lua_rawgeti(L, LUA_REGISTRYINDEX, c->getRef);
  PushTo(L, *c);
  PushArguments(L, *c, base, [&] { detail::PushValue(L, *c, key); });
  int n = detail::ProtectedCall(*c, base, 2);
  return n > 0 ? detail::ToValue(L, *c, base + 2) : ScriptValue();
}

void ScriptTableRef::Set(const ScriptValue& key, const ScriptValue& value) const {
  StateCore* c = LiveCore();
  if (!c) return;
  lua_State* L = c->L;
  detail::CallGuard depth(*c);
  detail::TopGuard restore(L);
  int base = detail::BeginCall(*c, 3);
  lua_rawgeti(L, LUA_REGISTRYINDEX, c->setRef);
  PushTo(L, *c);
  PushArguments(L, *c, base, [&] {
    detail::PushValue(L, *c, key);
    detail::PushValue(L, *c, value);
  });
  detail::ProtectedCall(*c, base, 3);
}

int ScriptTableRef::Length() const {
  StateCore* c = LiveCore();
  if (!c) return 0;
  lua_State* L = c->L;
  detail::TopGuard restore(L);
  if (!lua_checkstack(L, 1)) return 0;
  PushTo(L, *c);
  return static_cast<int>(lua_objlen(L, -1));
}

ScriptTableEntries ScriptTableRef::ToEntries() const {
  StateCore* c = LiveCore();
  if (!c) return {};
  lua_State* L = c->L;
  detail::TopGuard restore(L);
  if (!lua_checkstack(L, 4)) ScriptError::Raise("stack overflow while reading a table", "");
  PushTo(L, *c);
  int t = lua_gettop(L);
  std::vector<ScriptTableEntries::Entry> entries;
  lua_pushnil(L);
  while (lua_next(L, t) != 0) {
    // ToValue never converts in place, so the key stays valid for lua_next.
    entries.emplace_back(detail::ToValue(L, *c, -2), detail::ToValue(L, *c, -1));
    lua_pop(L, 1);
  }
  return ScriptTableEntries(std::move(entries));
}

}  // namespace luakit
