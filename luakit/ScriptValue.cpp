#include "luakit/ScriptValue.h"

#include <cstdio>

#include "luakit/Lua.h"
#include "luakit/ScriptState.h"

namespace luakit {

ScriptError::ScriptError(std::string message, std::string stack)
    : std::runtime_error(std::move(message)), stack_(std::move(stack)) {}

RefBase::RefBase(std::shared_ptr<StateCore> core, int ref) : slot_(std::make_shared<Slot>()) {
  slot_->core = core;
  slot_->ref = ref;
}

void RefBase::Slot::Release() {
  if (disposed) return;
  disposed = true;
  if (auto c = core.lock(); c && c->L) luaL_unref(c->L, LUA_REGISTRYINDEX, ref);
}

RefBase::Slot::~Slot() { Release(); }

bool RefBase::IsAlive() const {
  if (!slot_ || slot_->disposed || slot_->ref == LUA_NOREF || slot_->ref == LUA_REFNIL) return false;
  auto c = slot_->core.lock();
  return c && c->L;
}

void RefBase::Dispose() {
  if (slot_) slot_->Release();
}

lua_State* RefBase::state() const {
  if (!slot_) return nullptr;
  auto c = slot_->core.lock();
  return c ? c->L : nullptr;
}

void RefBase::Push(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, slot_->ref); }

namespace {
ScriptValues CallPushed(lua_State* L, int top, int nargs) {
  int rc = lua_pcall(L, nargs, LUA_MULTRET, top + 1);
  if (rc != 0) {
    std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)";
    std::string stack = LastTraceback(L);
    lua_settop(L, top);
    throw RaiseScriptError(std::move(message), std::move(stack));
  }
  ScriptValues out;
  for (int i = top + 2; i <= lua_gettop(L); ++i) out.push_back(ToValue(L, i));
  lua_settop(L, top);
  return out;
}

ScriptValues CallRef(const RefBase& fn, const ScriptValue* self, const ScriptValues& args) {
  lua_State* L = fn.state();
  if (!fn.IsAlive() || !L) return {};
  int top = lua_gettop(L);
  if (!lua_checkstack(L, static_cast<int>(args.size()) + 4)) {
    lua_settop(L, top);
    throw RaiseScriptError("stack overflow: too many arguments for a Lua call", "");
  }
  PushTracebackHandler(L);
  fn.Push(L);
  int n = 0;
  if (self) {
    Push(L, *self);
    ++n;
  }
  for (const auto& a : args) Push(L, a);
  return CallPushed(L, top, n + static_cast<int>(args.size()));
}

int GetIndexed(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}
int SetIndexed(lua_State* L) {
  lua_settable(L, 1);
  return 0;
}
}  // namespace

ScriptValues ScriptFunctionRef::Call() const { return CallRef(*this, nullptr, {}); }
ScriptValues ScriptFunctionRef::Call(const ScriptValues& args) const { return CallRef(*this, nullptr, args); }
ScriptValues ScriptFunctionRef::Call(const ScriptValue& self, const ScriptValues& args) const {
  return CallRef(*this, &self, args);
}

ScriptValue ScriptTableRef::Get(std::string_view key) const {
  lua_State* L = state();
  if (!IsAlive() || !L) return {};
  int top = lua_gettop(L);
  PushTracebackHandler(L);
  lua_pushcfunction(L, GetIndexed);
  Push(L);
  PushText(L, key);
  auto out = CallPushed(L, top, 2);
  return out.empty() ? ScriptValue{} : out.front();
}

void ScriptTableRef::Set(std::string_view key, const ScriptValue& value) const {
  lua_State* L = state();
  if (!IsAlive() || !L) return;
  int top = lua_gettop(L);
  PushTracebackHandler(L);
  lua_pushcfunction(L, SetIndexed);
  Push(L);
  PushText(L, key);
  luakit::Push(L, value);
  CallPushed(L, top, 3);
}

ScriptTableEntries ScriptTableRef::ToEntries() const {
  ScriptTableEntries out;
  lua_State* L = state();
  if (!IsAlive() || !L) return out;
  int top = lua_gettop(L);
  Push(L);
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    out.entries.emplace_back(ToValue(L, -2), ToValue(L, -1));
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  return out;
}

std::map<std::string, ScriptValue> ScriptTableEntries::ToObjectMap() const {
  std::map<std::string, ScriptValue> out;
  for (const auto& [k, v] : entries)
    if (auto* s = std::get_if<std::string>(&k)) out[*s] = v;
  return out;
}

std::map<std::string, std::string> ScriptTableEntries::ToTextMap() const {
  std::map<std::string, std::string> out;
  for (const auto& [k, v] : entries) {
    auto* s = std::get_if<std::string>(&k);
    if (!s) continue;
    if (std::holds_alternative<std::monostate>(v)) throw NullReferenceError("the value of '" + *s + "' is nil");
    out[*s] = ToText(v);
  }
  return out;
}

std::string ToText(const ScriptValue& v) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "nil"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(double d) const {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.14g", d);
      return buf;
    }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const ScriptTableRef&) const { return "table"; }
    std::string operator()(const ScriptFunctionRef&) const { return "function"; }
    std::string operator()(const engine::Ref<engine::Object>& o) const { return o ? o->name() : "null"; }
  };
  return std::visit(Visitor{}, v);
}

}  // namespace luakit
