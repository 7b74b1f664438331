#pragma once
// Engine events for scripts, in the engine's listener style:
//   local token = scroll.onValueChanged:AddListener(function(pos) ... end)
//   scroll.onValueChanged:RemoveListener(token); :RemoveAllListeners(); :Invoke(args...)
// A script reaches an event through a small handle (copied into the script) that names the
// event's owner weakly: once the owner is destroyed, using the handle is a Lua error.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "engine/Object.h"
#include "luakit/Binder.h"

namespace luakit::bind {

template <class... Args>
struct EventHandle {
  std::weak_ptr<engine::Object> owner;
  engine::Event<Args...>* event = nullptr;

  engine::Event<Args...>& Get() const {
    auto o = owner.lock();
    if (!o || o->IsDestroyed() || !event)
      throw engine::MissingReferenceError("The object of this event has been destroyed but you are still trying to access it.");
    return *event;
  }
};

template <class Owner, class... Args>
EventHandle<Args...> HandleOf(Owner& owner, engine::Event<Args...>& event) {
  return {owner.weak_from_this(), &event};
}

// Registers the handle class of one event signature under `name` (once per signature).
template <class... Args>
void RegisterEventHandle(ScriptState& state, std::string_view name) {
  using H = EventHandle<Args...>;
  Class<H>(state, name)
      .Method("AddListener", [](const H& h, std::function<void(Args...)> listener) {
        if (!listener) return 0;
        return h.Get().Subscribe(std::move(listener));
      })
      .Method("RemoveListener", [](const H& h, int token) { h.Get().Unsubscribe(token); })
      .Method("RemoveAllListeners", [](const H& h) { h.Get().Clear(); })
      .Method("Invoke", [](const H& h, Args... args) { h.Get().Raise(args...); })
      .ReadOnly("listenerCount", [](const H& h) { return static_cast<int>(h.Get().size()); });
}

}  // namespace luakit::bind
