#include "platform/TextResultRelay.h"

namespace platform {

void TextResultRelay::SetCallback(Callback callback) {
  callback_ = std::move(callback);
  // A callback may set another one while it runs: each kept text goes to the current callback.
  // A text leaves the list only once its callback returned, so one that fails stays kept.
  while (callback_ && !kept_.empty()) {
    std::string text = kept_.front();
    Callback current = callback_;
    current(text);
    if (!kept_.empty()) kept_.pop_front();
  }
}

void TextResultRelay::Deliver(std::string text) {
  if (!callback_) {
    kept_.push_back(std::move(text));
    return;
  }
  Callback current = callback_;  // the callback may replace itself while it runs
  current(text);
}

}  // namespace platform
