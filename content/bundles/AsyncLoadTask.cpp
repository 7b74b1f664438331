#include "content/bundles/AsyncLoadTask.h"

#include <exception>

#include "engine/Debug.h"

namespace content {

namespace {
engine::Coroutine FinishOnly(std::shared_ptr<AsyncLoadTask> keep, AsyncLoadTask* task,
                             void (*finish)(AsyncLoadTask&)) {
  (void)keep;
  finish(*task);
  co_return;
}
}  // namespace

engine::Coroutine AsyncLoadTask::Run() {
  // A task with nothing to do completes at once.
  return FinishOnly(KeepAlive<AsyncLoadTask>(), this, [](AsyncLoadTask& t) { t.CallFinished(); });
}

void AsyncLoadTask::CallFinished() {
  if (!Finished) return;
  try {
    Finished(*this);
  } catch (const std::exception& e) {
    LogCallbackError("finished", e);
  } catch (...) {
    engine::Debug::LogError("Load task '" + Name + "': the finished function threw a non-standard exception");
  }
}

void AsyncLoadTask::LogCallbackError(const char* which, const std::exception& error) const {
  engine::Debug::LogError("Load task '" + Name + "': the " + which + " function failed: " + error.what());
}

}  // namespace content
