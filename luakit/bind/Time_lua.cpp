// Time: the frame's time values (read each call from the running player).
#include "engine/Time.h"
#include "luakit/Binder.h"
#include "luakit/bind/EngineBindings.h"

namespace luakit::bind {

void RegisterTime(ScriptState& state) {
  using engine::Time;
  Module(state, "Time")
      .ReadOnly("time", &Time::time)
      .ReadOnly("deltaTime", &Time::deltaTime)
      .ReadOnly("unscaledTime", &Time::unscaledTime)
      .ReadOnly("unscaledDeltaTime", &Time::unscaledDeltaTime)
      .Property("fixedDeltaTime", &Time::fixedDeltaTime, &Time::SetFixedDeltaTime)
      .Property("timeScale", &Time::timeScale, &Time::SetTimeScale)
      .ReadOnly("realtimeSinceStartup", &Time::realtimeSinceStartup)
      .ReadOnly("frameCount", &Time::frameCount);
}

}  // namespace luakit::bind
