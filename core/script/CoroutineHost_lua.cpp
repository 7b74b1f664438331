// CoroutineHost for scripts: the host component, and tick entries whose target is a Lua table
// with a Tick method (or a Lua function).
#include "core/script/CoroutineHost.h"
#include "core/script/ScriptLuaClasses.h"
#include "luakit/Binder.h"
#include "luakit/ScriptState.h"

namespace core {

namespace {
// A script's target: table:Tick() or function(); a dead reference ticks nothing.
class LuaTickable : public Tickable {
 public:
  explicit LuaTickable(luakit::ScriptValue target) : target_(std::move(target)) {}
  void Tick() override {
    if (auto* f = std::get_if<luakit::ScriptFunctionRef>(&target_)) {
      if (f->IsAlive()) f->Call();
    } else if (auto* t = std::get_if<luakit::ScriptTableRef>(&target_); t && t->IsAlive()) {
      auto tick = t->Get("Tick");
      if (auto* fn = std::get_if<luakit::ScriptFunctionRef>(&tick)) fn->Call(*t, {});
    }
  }
  const luakit::ScriptValue& target() const { return target_; }

 private:
  luakit::ScriptValue target_;
};

luakit::ScriptValue TargetOf(const TickEntry& e) {
  auto* lua = dynamic_cast<const LuaTickable*>(e.Target.get());
  return lua ? lua->target() : luakit::ScriptValue{};
}

void SetTarget(TickEntry& e, luakit::ScriptValue v) {
  if (std::holds_alternative<luakit::ScriptTableRef>(v) || std::holds_alternative<luakit::ScriptFunctionRef>(v))
    e.Target = std::make_shared<LuaTickable>(std::move(v));
  else
    e.Target = nullptr;  // nil (or anything else) clears it; the host logs a missing target once
}
}  // namespace

void RegisterCoroutineHost(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::Class<TickEntry>(state, "TickEntry")
      .Constructor<>()
      .Variable("Stopped", &TickEntry::Stopped)
      .Variable("Removed", &TickEntry::Removed)
      .ReadOnly("Count", &TickEntry::Count)
      .Property("Target", [](const TickEntry& e) { return TargetOf(e); },
                [](TickEntry& e, luakit::ScriptValue v) { SetTarget(e, std::move(v)); });
  luakit::Class<CoroutineHost>(state, "CoroutineHost")
      .Base<engine::Behaviour>()
      .StaticReadOnly("Instance", [] { return CoroutineHost::Instance(); })
      .Property("Interval", &CoroutineHost::Interval, &CoroutineHost::SetInterval)
      .Method("StartTicking", &CoroutineHost::StartTicking)
      .Method("StopTicking", &CoroutineHost::StopTicking)
      .Method("Add", &CoroutineHost::Add)
      .Method("Remove", &CoroutineHost::Remove)
      .Method("Stop", &CoroutineHost::Stop)
      .Method("Keep", &CoroutineHost::Keep);
}

}  // namespace core
