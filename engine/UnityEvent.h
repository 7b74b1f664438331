#pragma once
// The UI's events (a button's onClick, a toggle's onValueChanged): listeners added with
// AddListener run in the order added when the event is invoked; a listener may carry a key (a
// script function) by which RemoveListenerByKey finds it again. Invoking walks a copy, so
// listeners may add or remove listeners while it runs. An exception from one listener is logged
// as the engine's message boundary does and the others still run.
#include <any>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class Object;
void ReportMessageException(const std::exception& e, const Object* context);

template <class... Args>
class UnityEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns a token for RemoveListener.
  int AddListener(Listener listener, std::any key = {}) {
    listeners_.push_back({++next_, std::move(listener), std::move(key)});
    return next_;
  }
  void RemoveListener(int token) {
    std::erase_if(listeners_, [token](const Entry& e) { return e.token == token; });
  }
  // Removes the listeners whose key matches; returns how many went.
  template <class Pred>
  size_t RemoveListenerByKey(Pred matches) {
    return std::erase_if(listeners_, [&](const Entry& e) { return e.key.has_value() && matches(e.key); });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  void Invoke(Args... args) const {
    auto copy = listeners_;
    for (auto& e : copy) {
      if (!e.call) continue;
      try {
        e.call(args...);
      } catch (const std::exception& error) {
        ReportMessageException(error, nullptr);
      }
    }
  }

 private:
  struct Entry {
    int token;
    Listener call;
    std::any key;
  };
  std::vector<Entry> listeners_;
  int next_ = 0;
};

}  // namespace engine
