#include "engine/Time.h"

#include "engine/Player.h"

namespace engine {

namespace {
TimeState& T() { return Player::Instance().time(); }
}  // namespace

double Time::time() { return T().inFixedStep ? T().fixedTime : T().time; }
double Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
double Time::unscaledTime() { return T().unscaledTime; }
double Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
double Time::fixedDeltaTime() { return T().fixedDeltaTime; }
void Time::SetFixedDeltaTime(double s) {
  if (s > 0) T().fixedDeltaTime = s;
}
double Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(double s) { T().timeScale = s < 0 ? 0 : s; }
double Time::realtimeSinceStartup() { return T().realtimeSinceStartup; }
int64_t Time::frameCount() { return T().frameCount; }

}  // namespace engine
