#include "engine/AsyncOperation.h"

namespace engine {

void AsyncOperation::Complete() {
  if (done_) return;
  done_ = true;
  progress_ = 1;
  auto listeners = std::move(completed_);
  for (auto& l : listeners) l(*this);
}

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> listener) {
  if (done_) {
    listener(*this);
    return;
  }
  completed_.push_back(std::move(listener));
}

}  // namespace engine
