#pragma once
// The UI's events for scripts: ev:AddListener(fn) (fn is called with the event's arguments),
// ev:RemoveListener(fn) (every listener added with that function), ev:RemoveAllListeners(),
// ev:Invoke(...). A control's event reaches scripts as a field of the control:
//   Class<Button>(state, "Button").ReadOnly("onClick", EventField(&Button::onClick));
// The event object a script holds keeps its control's memory alive (not the control: a
// destroyed control's event still takes listeners, and nothing raises it).
#include <any>
#include <memory>
#include <string_view>

#include "engine/Object.h"
#include "engine/UnityEvent.h"
#include "luakit/Binder.h"
#include "luakit/ScriptError.h"
#include "luakit/ScriptRef.h"
#include "luakit/ScriptValue.h"

namespace luakit::bind {

template <class... A>
void BindUnityEvent(ScriptState& state, std::string_view name) {
  using Ev = engine::UnityEvent<A...>;
  Class<Ev>(state, name)
      .Method("AddListener",
              [](Ev& ev, ScriptFunctionRef fn) {
                ev.AddListener(
                    [fn](A... args) {
                      try {
                        fn.Call({ScriptValue(args)...});
                      } catch (const ScriptError&) {
                        // reported by the kit's error hook; the other listeners still run
                      }
                    },
                    std::any(fn));
              })
      .Method("RemoveListener",
              [](Ev& ev, ScriptFunctionRef fn) {
                ev.RemoveListenerByKey([&](const std::any& key) {
                  auto* held = std::any_cast<ScriptFunctionRef>(&key);
                  return held && held->HoldsSameValue(fn);
                });
              })
      .Method("RemoveAllListeners", &Ev::RemoveAllListeners)
      .Method("Invoke", [](const Ev& ev, A... args) { ev.Invoke(args...); });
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
