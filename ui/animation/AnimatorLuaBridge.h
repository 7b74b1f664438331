#pragma once
// A state-machine behaviour that tells scripts about an animator state: when the state is
// entered and when it is left it logs a debug line with the animator object's name and, when
// that object carries a LuaComponent, calls the bound table's settings::
// kAnimatorBridgeEnterFunction or kAnimatorBridgeExitFunction (self only); a missing table or
// function is silent. Controllers attach it by the type name "AnimatorLuaBridge".
#include <string_view>

#include "engine/anim/StateMachineBehaviour.h"

namespace ui {

class AnimatorLuaBridge : public engine::StateMachineBehaviour {
 public:
  static constexpr std::string_view kTypeName = "AnimatorLuaBridge";

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
};

}  // namespace ui
