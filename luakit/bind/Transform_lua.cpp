// Transform: the hierarchy (parent, children, find by path) and local position, rotation and
// scale as Vector3 values.
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

void RegisterTransform(ScriptState& state) {
  using namespace engine;
  Class<Transform>(state, "Transform")
      .Base<Component>()
      .Property("parent", &Transform::parent, [](Transform& t, Ref<Transform> p) { t.SetParent(p); })
      .Method("SetParent", [](Transform& t, Ref<Transform> p) { t.SetParent(p); })
      .ReadOnly("childCount", &Transform::childCount)
      .Method("GetChild", &Transform::GetChild)
      .Method("Find", &Transform::Find)
      .ReadOnly("root", &Transform::root)
      .Variable("localPosition", &Transform::localPosition)
      .Variable("localEulerAngles", &Transform::localEulerAngles)
      .Variable("localScale", &Transform::localScale)
      .ReadOnly("position", &Transform::position);
}

}  // namespace luakit::bind
