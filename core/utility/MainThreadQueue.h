#pragma once
// Hands work from any thread to the engine's main thread: a thread enqueues an action and the
// queue's component runs every pending action at its next Update, in the order they entered the
// lock. The component also forwards the application's pause and focus states to listeners.
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Player.h"

namespace core {

// Enqueue was given no action.
class ArgumentMissingError : public std::invalid_argument {
 public:
  explicit ArgumentMissingError(std::string parameter)
      : std::invalid_argument("Value cannot be null. (Parameter '" + parameter + "')"),
        ParamName(std::move(parameter)) {}
  std::string ParamName;
};

// A listener list was changed by a listener while it was being walked; the walk ends.
class ListenerListChangedError : public std::logic_error {
 public:
  ListenerListChangedError()
      : std::logic_error("Collection was modified; enumeration operation may not execute.") {}
};

// A posted routine came to run after the queue's component was destroyed.
class NoQueueInstanceError : public std::logic_error {
 public:
  NoQueueInstanceError()
      : std::logic_error("MainThreadQueue: no instance to start the posted routine on") {}
};

class MainThreadQueue : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "MainThreadQueue";
  std::string_view TypeName() const override { return kTypeName; }

  using Action = std::function<void()>;
  // Listeners are told apart by identity: register and remove the same object.
  using Listener = std::shared_ptr<const std::function<void(bool)>>;
  static Listener MakeListener(std::function<void(bool)> f);

  // Main thread only.
  static engine::Ref<MainThreadQueue> Instance();
  // With a player running: one component on its own object kept across scene loads. Without
  // one (tools outside play mode): the queue is disabled for the rest of the process.
  static void EnsureInstance();
  static bool IsDisabled();

  // Any thread. Throws ArgumentMissingError for an empty action; dropped while disabled.
  static void Enqueue(Action action);
  // Any thread. Starts the routine on the main thread on the queue's component; dropped when
  // there is no component.
  static void Post(engine::Coroutine routine);

  // Main thread only. Adding a listener already held, or removing one not held, changes nothing.
  static void AddPauseListener(const Listener& listener);
  static void RemovePauseListener(const Listener& listener);
  static void AddFocusListener(const Listener& listener);
  static void RemoveFocusListener(const Listener& listener);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override { NotifyPause(paused); }
  void OnApplicationFocus(bool focused) override { NotifyFocus(focused); }
  // Calls every listener in order; a failing listener is logged and the next one still runs.
  // Throws ListenerListChangedError when a listener adds or removes one of the same list.
  void NotifyPause(bool paused);
  void NotifyFocus(bool focused);

 private:
  std::vector<Action> running_;  // kept between frames so a busy frame does not allocate
  bool draining_ = false;
};

}  // namespace core
