// GameObject: GameObject.New(name), GameObject.Find(name), components by registered type name
// (go:AddComponent("TypeName"), go:GetComponent("TypeName")), activity and messages by name.
#include "engine/GameObject.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

namespace {
engine::MessageArg ToMessageArg(const std::optional<ScriptValue>& v) {
  if (!v) return {};
  if (v->IsBool()) return v->ToBool();
  if (v->IsNumber()) return v->ToNumber();
  if (v->IsString()) return std::string(v->ToStringView());
  return {};
}
}  // namespace

void RegisterGameObject(ScriptState& state) {
  using namespace engine;
  Class<GameObject>(state, "GameObject")
      .Base<Object>()
      .Static("New", [] { return GameObject::New("New Game Object"); })
      .Static("New", [](std::string name) { return GameObject::New(std::move(name)); })
      .Static("Find", [](std::string_view name) { return GameObject::Find(name); })
      .ReadOnly("transform", &GameObject::transform)
      .ReadOnly("gameObject", [](GameObject& go) { return Ref<GameObject>::FromRaw(&go); })
      .ReadOnly("activeSelf", &GameObject::activeSelf)
      .ReadOnly("activeInHierarchy", &GameObject::activeInHierarchy)
      .Method("SetActive", &GameObject::SetActive)
      .Method("AddComponent", [](GameObject& go, std::string_view type) { return go.AddComponent(type); })
      .Method("GetComponent", [](const GameObject& go, std::string_view type) { return go.GetComponent(type); })
      .Method("SendMessage", [](GameObject& go, std::string_view method, std::optional<ScriptValue> arg) {
        return go.SendMessage(method, ToMessageArg(arg), SendMessageOptions::DontRequireReceiver);
      });
}

}  // namespace luakit::bind
