#pragma once
// Puts references to other objects of the scene into the Lua table of the LuaComponent next to
// it. The object entries are bound when the component wakes (BindInto); the component entries
// at the binder's Start (BindObjects). The binder removes itself once it has done its work.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace core {

struct LuaObjectBinding {
  std::string Name;           // the table key; empty: the target's name
  std::string ComponentType;  // empty: the target object itself; else its component of this type
  engine::Ref<engine::GameObject> Target;
};

struct LuaComponentBinding {
  std::string Name;  // the table key; empty: the component's name
  engine::Ref<engine::Component> Target;
};

class LuaObjectBinder : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "LuaObjectBinder";
  std::string_view TypeName() const override { return kTypeName; }

  std::vector<LuaObjectBinding> Objects;
  std::vector<LuaComponentBinding> Components;

  // Called from the LuaComponent's Awake. Without component entries the binder is destroyed.
  void BindInto();
  // table[key] = the game object of each component entry; then the binder is destroyed.
  void BindObjects();

  void Start() override { BindObjects(); }
};

}  // namespace core
