#include "core/script/BackKeyHandler.h"

#include "core/settings/CoreSettings.h"
#include "engine/GameObject.h"
#include "engine/Input.h"

namespace core {

using namespace settings;

void BackKeyHandler::Awake() { component_ = gameObject()->GetComponent<LuaComponent>(); }

LuaComponent& BackKeyHandler::Component() {
  // A LuaComponent added after this handler is found at the first key release.
  if (!component_)
    if (auto go = gameObject()) component_ = go->GetComponent<LuaComponent>();
  if (auto* c = component_.get()) return *c;
  throw MissingLuaComponentError(std::string(kLuaComponentMissing) + name() + " (" + std::string(kTypeName) + ")");
}

void BackKeyHandler::Update() {
  if (engine::Input::GetKeyUp(engine::KeyCode::Escape)) Component().CallLua(kLuaOnBackKey);
  if (engine::Input::GetKeyUp(engine::KeyCode::Menu)) Component().CallLua(kLuaOnMenuKey);
}

}  // namespace core
