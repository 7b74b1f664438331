#pragma once
// The engine's events for scripts, one shape for every event (a button's onClick, a toggle's or
// a scroll rect's onValueChanged, a table view's RowVisibilityChanged):
//   local token = ev:AddListener(fn)   -- fn is called with the event's arguments
//   ev:RemoveListener(fn)              -- every listener added with that function
//   ev:RemoveListener(token)           -- the one listener of that token
//   ev:RemoveAllListeners()  ev:Invoke(...)  ev.listenerCount
//   UnityEvent.New()                   -- an event of one's own (with no listeners)
// An event reaches scripts as a field of its owner:
//   Class<Button>(state, "Button").ReadOnly("onClick", EventField(&Button::onClick));
// The event object a script holds keeps its owner's memory alive (not the owner: a destroyed
// owner's event still takes listeners, and nothing raises it).
#include <any>
#include <memory>
#include <string_view>

#include "engine/Object.h"
#include "engine/UnityEvent.h"
#include "luakit/Binder.h"
#include "luakit/ScriptError.h"
#include "luakit/ScriptRef.h"

namespace luakit::bind {

template <class... A>
void BindUnityEvent(ScriptState& state, std::string_view name) {
  using Ev = engine::UnityEvent<A...>;
  Class<Ev>(state, name)
      .template Constructor<>()
      .Method("AddListener",
              [](Ev& ev, ScriptFunctionRef fn) {
                auto call = Delegate<void, A...>(fn);
                return ev.AddListener(
                    [call = std::move(call)](A... args) {
                      try {
                        call(args...);
                      } catch (const ScriptError&) {
                        // reported by the kit's error hook; the other listeners still run
                      }
                    },
                    std::any(std::move(fn)));
              })
      .Method("RemoveListener",
              [](Ev& ev, ScriptFunctionRef fn) {
                ev.RemoveListenerByKey([&](const std::any& key) {
                  auto* held = std::any_cast<ScriptFunctionRef>(&key);
                  return held && held->HoldsSameValue(fn);
                });
              })
      .Method("RemoveListener", [](Ev& ev, int token) { ev.RemoveListener(token); })
      .Method("RemoveAllListeners", &Ev::RemoveAllListeners)
      .Method("Invoke", [](const Ev& ev, A... args) { ev.Invoke(args...); })
      .ReadOnly("listenerCount", [](const Ev& ev) { return static_cast<int>(ev.listenerCount()); });
}

// A getter for Class<Owner>::ReadOnly that hands the owner's event to scripts.
template <class Owner, class... A>
auto EventField(engine::UnityEvent<A...> Owner::*member) {
  return [member](Owner& owner) {
    auto holder = owner.shared_from_this();
    return std::shared_ptr<engine::UnityEvent<A...>>(holder, &(owner.*member));
  };
}

}  // namespace luakit::bind
