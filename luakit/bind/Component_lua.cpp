// Component and Behaviour. A component's GetComponent looks on its game object.
#include "engine/Behaviour.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

void RegisterComponent(ScriptState& state) {
  using namespace engine;
  Class<Component>(state, "Component")
      .Base<Object>()
      .ReadOnly("gameObject", &Component::gameObject)
      .ReadOnly("transform", &Component::transform)
      .Method("GetComponent",
              [](const Component& c, std::string_view type) {
                auto go = c.gameObject();
                return go ? go->GetComponent(type) : Ref<Component>();
              })
      .Method("SendMessage", [](const Component& c, std::string_view method, std::optional<ScriptValue> arg) {
        auto go = c.gameObject();
        if (!go) return false;
        MessageArg m;
        if (arg && arg->IsBool()) m = arg->ToBool();
        if (arg && arg->IsNumber()) m = arg->ToNumber();
        if (arg && arg->IsString()) m = std::string(arg->ToStringView());
        return go->SendMessage(method, m, SendMessageOptions::DontRequireReceiver);
      });
  Class<Behaviour>(state, "Behaviour")
      .Base<Component>()
      .Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled)
      .ReadOnly("isActiveAndEnabled", &Behaviour::isActiveAndEnabled);
}

}  // namespace luakit::bind
