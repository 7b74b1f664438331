#pragma once
// The common base of the content loaders' one-shot tasks: a name, a completion function and a
// coroutine that the owner runs on the main thread.
#include <functional>
#include <memory>
#include <string>

#include "engine/Coroutine.h"

namespace content {

class AsyncLoadTask : public std::enable_shared_from_this<AsyncLoadTask> {
 public:
  virtual ~AsyncLoadTask() = default;

  std::string Name;
  // Called once, as the task's last step.
  std::function<void(AsyncLoadTask&)> Finished;

  // The task's coroutine. A task held by a shared_ptr is kept alive by its running routine;
  // otherwise the caller keeps the task alive until the routine ends.
  virtual engine::Coroutine Run();

 protected:
  // Calls Finished when set; an exception from it is logged, so the routine still ends cleanly.
  void CallFinished();
  // Logs an exception a completion function threw, naming the task.
  void LogCallbackError(const char* which, const std::exception& error) const;
  // The shared owner of this task, or null when it is not held by a shared_ptr.
  template <class T>
  std::shared_ptr<T> KeepAlive() {
    return std::static_pointer_cast<T>(weak_from_this().lock());
  }
};

}  // namespace content
