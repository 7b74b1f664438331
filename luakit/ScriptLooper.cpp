#include "luakit/ScriptLooper.h"

#include "engine/Time.h"

namespace luakit {

void ScriptLooper::SetState(ScriptState& state) {
  update_ = state.GetFunction("luakit.Update", false);
  lateUpdate_ = state.GetFunction("luakit.LateUpdate", false);
  fixedUpdate_ = state.GetFunction("luakit.FixedUpdate", false);
}

void ScriptLooper::Raise(const ScriptFunctionRef& f, const ScriptValues& args) {
  if (!f.IsAlive()) return;
  try {
    f.Call(args);
  } catch (const ScriptError&) {
    // already logged through the error hook; the next frame raises the event again
  }
}

void ScriptLooper::Update() { Raise(update_, {engine::Time::deltaTime(), engine::Time::unscaledDeltaTime()}); }
void ScriptLooper::LateUpdate() { Raise(lateUpdate_, {}); }
void ScriptLooper::FixedUpdate() { Raise(fixedUpdate_, {engine::Time::fixedDeltaTime()}); }

void ScriptLooper::OnDestroy() {
  update_.Dispose();
  lateUpdate_.Dispose();
  fixedUpdate_.Dispose();
}

}  // namespace luakit
