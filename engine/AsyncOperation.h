#pragma once
// AsyncOperation: something that finishes later (bundle loads, web requests, scene loads), with
// its progress and listeners called once on completion; a coroutine waits on one with WaitFor.
#include <functional>
#include <vector>

namespace engine {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  bool isDone() const { return done_; }
  float progress() const { return progress_; }
  void SetProgress(float p) { progress_ = p; }
  // Marks the operation done and calls the completion listeners once.
  void Complete();
  void OnCompleted(std::function<void(AsyncOperation&)> listener);

 private:
  bool done_ = false;
  float progress_ = 0;
  std::vector<std::function<void(AsyncOperation&)>> completed_;
};

}  // namespace engine
