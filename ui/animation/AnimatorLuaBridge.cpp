/*
 * Forwards animator state changes to the debug log and to a script on the same object; entry and
 * exit share one helper and differ only in log prefix and function name.
 */
#include "ui/animation/AnimatorLuaBridge.h"

#include <string>

#include "core/log/GameLog.h"
#include "core/script/LuaComponent.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "ui/settings/UiSettings.h"

namespace ui {

namespace {
void Tell(engine::Animator& animator, std::string_view logPrefix, std::string_view function) {
  auto go = animator.gameObject().lock();
  core::GameLog::Instance()->Debug(std::string(logPrefix) + (go ? go->name() : std::string()));
  // When the object is gone the line above has already been logged with the bare prefix; just the
  // script call is skipped.
  if (!go) return;
  if (auto lua = go->GetComponent<core::LuaComponent>()) lua->CallLua(function);
}
}  // namespace

void AnimatorLuaBridge::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  Tell(animator, settings::kAnimatorBridgeEnterLog, settings::kAnimatorBridgeEnterFunction);
}

void AnimatorLuaBridge::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  Tell(animator, settings::kAnimatorBridgeExitLog, settings::kAnimatorBridgeExitFunction);
}

}  // namespace ui
