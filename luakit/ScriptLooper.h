#pragma once
// The per-frame looper: raises the scripts' update, late-update and fixed-update events
// (luakit.Update(deltaTime, unscaledDeltaTime), luakit.LateUpdate(), luakit.FixedUpdate(step)).
// Give it the state after ScriptState::Start, which defines them. A script error is reported
// through the error hook and the next frame raises the events again.
#include "engine/Behaviour.h"
#include "luakit/ScriptState.h"

namespace luakit {

class ScriptLooper : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "ScriptLooper";
  std::string_view TypeName() const override { return kTypeName; }
  void SetState(ScriptState& state);
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void Raise(const ScriptFunctionRef& f, const ScriptValues& args);
  ScriptFunctionRef update_, lateUpdate_, fixedUpdate_;
};

}  // namespace luakit
