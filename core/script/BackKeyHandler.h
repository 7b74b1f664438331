#pragma once
// Calls the bound table's OnBackKey(self) in a frame in which the back key (Escape) was
// released, then OnMenuKey(self) when the menu key was released; both can fire in one frame,
// back first. A release on an object without a LuaComponent raises MissingLuaComponentError.
#include <string_view>

#include "core/script/LuaComponent.h"
#include "engine/Behaviour.h"

namespace core {

class BackKeyHandler : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "BackKeyHandler";
  std::string_view TypeName() const override { return kTypeName; }

  void Awake() override;
  void Update() override;

 private:
  LuaComponent& Component();
  engine::Ref<LuaComponent> component_;
};

}  // namespace core
