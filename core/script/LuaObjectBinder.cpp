#include "core/script/LuaObjectBinder.h"

#include "core/script/LuaComponent.h"
#include "core/settings/CoreSettings.h"
#include "engine/Debug.h"

namespace core {

void LuaObjectBinder::BindInto() {
  auto component = gameObject() ? gameObject()->GetComponent<LuaComponent>() : engine::Ref<LuaComponent>();
  if (!component) return;
  const luakit::ScriptTableRef table = component->GetTable();
  if (!table.IsAlive()) return;
  for (const auto& entry : Objects) {
    auto target = entry.Target.lock();
    if (!target) continue;
    const std::string key = entry.Name.empty() ? target->name() : entry.Name;
    if (entry.ComponentType.empty()) {
      table.Set(key, entry.Target);
      continue;
    }
    if (auto found = target->GetComponent(entry.ComponentType))
      table.Set(key, found);
    else
      engine::Debug::LogError(entry.ComponentType + std::string(settings::kBinderComponentMissing), this);
  }
  if (Components.empty()) engine::Object::Destroy(this);
}

void LuaObjectBinder::BindObjects() {
  auto component = gameObject() ? gameObject()->GetComponent<LuaComponent>() : engine::Ref<LuaComponent>();
  const luakit::ScriptTableRef table = component ? component->GetTable() : luakit::ScriptTableRef();
  if (table.IsAlive()) {
    for (const auto& entry : Components) {
      auto target = entry.Target.lock();
      if (!target || !target->gameObject()) continue;
      const std::string key = entry.Name.empty() ? target->name() : entry.Name;
      table.Set(key, target->gameObject());
    }
  }
  engine::Object::Destroy(this);
}

}  // namespace core
