#include "luakit/ScriptRef.h"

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
  return std::make_shared<detail::RefBlock>(c.weak_from_this(), ref);
}

StateCore* ScriptRef::LiveCore() const {
  if (!block_ || block_->count <= 0 || block_->ref == LUA_NOREF) return nullptr;
  auto c = block_->core.lock();
  // The state keeps its core; the pointer is used at once, on the main thread.
  return c && c->Open() ? c.get() : nullptr;
}

bool ScriptRef::IsAlive() const { return LiveCore() != nullptr; }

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
  std::string failure;
  try {
    push();
    return;
  } catch (const detail::ArgError& e) {
    failure = e.what();
  }
  lua_settop(L, base);
  ScriptError::Raise("bad argument: " + failure, "");
}

ScriptValues CallWith(const ScriptFunctionRef& fn, const ScriptValue* self, const ScriptValues& args) {
  StateCore* c = fn.LiveCore();
  if (!c) return {};
  lua_State* L = c->L;
  detail::CallGuard depth(*c);
  detail::TopGuard restore(L);
  int nargs = static_cast<int>(args.size()) + (self ? 1 : 0);
  int base = detail::BeginCall(*c, nargs);
  fn.PushTo(L, *c);
  PushArguments(L, *c, base, [&] {
    if (self) detail::PushValue(L, *c, *self);
    for (const auto& a : args) detail::PushValue(L, *c, a);
  });
  int n = detail::ProtectedCall(*c, base, nargs);
  ScriptValues out;
  out.reserve(static_cast<size_t>(n));
  if (!lua_checkstack(L, 2)) ScriptError::Raise("stack overflow while reading results", "");
  for (int i = 0; i < n; ++i) out.push_back(detail::ToValue(L, *c, base + 2 + i));
  return out;
}

}  // namespace

ScriptValues ScriptFunctionRef::Call() const { return CallWith(*this, nullptr, {}); }

ScriptValues ScriptFunctionRef::Call(const ScriptValues& args) const { return CallWith(*this, nullptr, args); }

ScriptValues ScriptFunctionRef::Call(const ScriptValue& self, const ScriptValues& args) const {
  return CallWith(*this, &self, args);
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
