#include "core/script/ScriptRoutine.h"

#include "core/settings/CoreSettings.h"

namespace core {

engine::CoroutineHandle ScriptRoutine::Start(engine::Behaviour& owner) {
  if (!routine_) throw RoutineStartedError(std::string(settings::kRoutineStarted));
  return owner.StartCoroutine(std::move(routine_));
}

}  // namespace core
