// ScrollRect for scripts: its serialised fields (content, viewport, the scrollbars, the axis
// flags, movementType (a number of
// ScrollRectMovementType), elasticity, inertia, decelerationRate, scrollSensitivity, velocity,
// the normalized positions, StopMovement and onValueChanged (an engine event); RangeInt, the
// engine's (start, length) pair.
#include "engine/Math.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"
#include "luakit/bind/FieldBindings.h"
#include "luakit/bind/UnityEventClass.h"

namespace luakit::bind {

void RegisterScrollRect(ScriptState& state) {
  using engine::ScrollRect;
  using engine::Vector2;
  Class<engine::RangeInt>(state, "RangeInt")
      .Factory([] { return engine::RangeInt{}; })
      .Factory([](int start, int length) { return engine::RangeInt{start, length}; })
      .Variable("start", &engine::RangeInt::start)
      .Variable("length", &engine::RangeInt::length)
      .ReadOnly("end", &engine::RangeInt::end)
      .Equality()
      .ToString([](const engine::RangeInt& r) {
        return "(" + std::to_string(r.start) + ", " + std::to_string(r.length) + ")";
      });
  Enum<ScrollRect::MovementType>(state, "ScrollRectMovementType")
      .Value("Unrestricted", ScrollRect::MovementType::Unrestricted)
      .Value("Elastic", ScrollRect::MovementType::Elastic)
      .Value("Clamped", ScrollRect::MovementType::Clamped);
  BindUnityEvent<Vector2>(state, "ScrollRectEvent");
  BindFields(Class<ScrollRect>(state, "ScrollRect").Base<engine::Behaviour>(), ScrollRect::Fields())
      .Property("velocity", &ScrollRect::velocity, &ScrollRect::SetVelocity)
      .Property("normalizedPosition", &ScrollRect::normalizedPosition, &ScrollRect::SetNormalizedPosition)
      .Property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                &ScrollRect::SetHorizontalNormalizedPosition)
      .Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
                &ScrollRect::SetVerticalNormalizedPosition)
      .ReadOnly("onValueChanged", EventField(&ScrollRect::onValueChanged))
      .Method("StopMovement", &ScrollRect::StopMovement);
}

}  // namespace luakit::bind
