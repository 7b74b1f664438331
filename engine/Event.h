#pragma once
// A subscriber list: Subscribe returns a token that Unsubscribe takes. Raising walks a copy, so
// subscribers may (un)subscribe while it runs.
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  int Subscribe(Handler h) {
    handlers_.emplace_back(++next_, std::move(h));
    return next_;
  }
  void Unsubscribe(int token) {
    std::erase_if(handlers_, [token](const auto& e) { return e.first == token; });
  }
  void Raise(Args... args) const {
    auto copy = handlers_;
    for (auto& [token, h] : copy) h(args...);
  }
  void Clear() { handlers_.clear(); }
  size_t size() const { return handlers_.size(); }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int next_ = 0;
};

}  // namespace engine
