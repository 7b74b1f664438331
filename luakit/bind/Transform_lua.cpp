// Transform: the hierarchy (parent, children, find by path, sibling order) and position,
// rotation (Euler angles) and scale as Vector3 values, local and world. SetParent and the parent
// property keep the world position unless SetParent is given false, as in the engine.
#include <optional>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

void RegisterTransform(ScriptState& state) {
  using namespace engine;
  Class<Transform>(state, "Transform")
      .Base<Component>()
      .Property("parent", &Transform::parent, [](Transform& t, Ref<Transform> p) { t.SetParent(p, true); })
      .Method("SetParent", [](Transform& t, Ref<Transform> p, std::optional<bool> worldPositionStays) {
        t.SetParent(p, worldPositionStays.value_or(true));
      })
      .ReadOnly("childCount", &Transform::childCount)
      .Method("GetChild", &Transform::GetChild)
      .Method("Find", &Transform::Find)
      .ReadOnly("root", &Transform::root)
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
      .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
      .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
      .Property("position", &Transform::position, &Transform::SetPosition)
      .Property("eulerAngles", [](const Transform& t) { return t.eulerAngles(); },
                [](Transform& t, Vector3 e) { t.SetRotation(Quaternion::Euler(e)); })
      .ReadOnly("lossyScale", &Transform::lossyScale)
      .Method("TransformPoint", &Transform::TransformPoint)
      .Method("InverseTransformPoint", &Transform::InverseTransformPoint);
}

}  // namespace luakit::bind
