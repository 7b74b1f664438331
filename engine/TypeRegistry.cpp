#include "engine/TypeRegistry.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystemBehaviour.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

TypeRegistry& TypeRegistry::Global() {
  static TypeRegistry registry;
  return registry;
}

TypeRegistry::TypeRegistry() {
  RegisterAbstract("Component", "");
  RegisterAbstract("Transform", "Component");
  RegisterAbstract("Behaviour", "Component");
  RegisterAbstract("MonoBehaviour", "Behaviour");
  Register<Image>("Image", "Behaviour");
  Register<Canvas>("Canvas", "Behaviour");
  Register<Dropdown>("Dropdown", "Behaviour");
  Register<EventSystemBehaviour>("EventSystem", "Behaviour");
  Register<RectTransform>("RectTransform", "Component");
  for (const auto& [name, type] : types_) engineTypes_.insert(name);
}

void TypeRegistry::Add(ComponentType type) {
  std::string key = type.name;
  types_.insert_or_assign(std::move(key), std::move(type));
}

const ComponentType* TypeRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

bool TypeRegistry::IsA(std::string_view type, std::string_view ancestor) const {
  for (int depth = 0; depth < 64 && !type.empty(); ++depth) {
    if (type == ancestor) return true;
    const ComponentType* t = Find(type);
    if (!t) return false;
    type = t->base;
  }
  return false;
}

}  // namespace engine
