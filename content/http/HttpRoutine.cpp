/*
 * Starts a prepared routine once: the move in Start(owner) empties routine_, which is how a second
 * Start is recognised, and Start() only finds the host and delegates.
 */
#include "content/http/HttpRoutine.h"

#include "content/settings/ContentSettings.h"
#include "core/script/CoroutineHost.h"

namespace content {

engine::CoroutineHandle HttpRoutine::Start(engine::Behaviour& owner) {
  if (!routine_) throw HttpRoutineError(std::string(settings::kRoutineStartedTwice));
  return owner.StartCoroutine(std::move(routine_));
}

engine::CoroutineHandle HttpRoutine::Start() {
  auto host = core::CoroutineHost::Instance().lock();
  if (!host) throw HttpRoutineError(std::string(settings::kRoutineNoHost));
  return Start(*host);
}

}  // namespace content
