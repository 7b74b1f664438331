#pragma once
// Hands native result texts to one callback that scripts set. Results that arrive while no
// callback is set are kept, in order, and handed over as soon as one is set: a purchase that
// completes at start-up, before the scripts are ready, must still reach them. Main thread only.
#include <deque>
#include <functional>
#include <string>

namespace platform {

class TextResultRelay {
 public:
  using Callback = std::function<void(const std::string&)>;

  // Replaces the callback (an empty one clears it); kept results go to the new one at once.
  void SetCallback(Callback callback);
  bool hasCallback() const { return static_cast<bool>(callback_); }
  void Deliver(std::string text);
  size_t kept() const { return kept_.size(); }

 private:
  Callback callback_;
  std::deque<std::string> kept_;
};

}  // namespace platform
