#include "core/utility/MainThreadQueue.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <typeinfo>

#include "core/settings/CoreSettings.h"
#include "engine/Debug.h"

namespace core {

namespace {
// What any thread touches. Never destroyed: threads may still post while the process exits.
struct Shared {
  std::mutex lock;
  std::vector<MainThreadQueue::Action> pending;
  std::atomic<bool> empty{true};
  std::atomic<bool> disabled{false};
  std::atomic<bool> live{false};  // an instance exists; readable from posting threads
};
Shared& S() {
  static auto* shared = new Shared;
  return *shared;
}

// Main thread only.
struct ListenerList {
  std::vector<MainThreadQueue::Listener> items;
  uint64_t version = 0;  // bumped by every change, so a walk sees changes made under it
};
ListenerList& PauseListeners() {
  static ListenerList list;
  return list;
}
ListenerList& FocusListeners() {
  static ListenerList list;
  return list;
}
engine::Ref<MainThreadQueue>& InstanceSlot() {
  static engine::Ref<MainThreadQueue> instance;
  return instance;
}

void AddTo(ListenerList& list, const MainThreadQueue::Listener& listener) {
  if (!listener || std::find(list.items.begin(), list.items.end(), listener) != list.items.end())
    return;
  list.items.push_back(listener);
  ++list.version;
}

void RemoveFrom(ListenerList& list, const MainThreadQueue::Listener& listener) {
  auto it = std::find(list.items.begin(), list.items.end(), listener);
  if (it == list.items.end()) return;
  list.items.erase(it);
  ++list.version;
}

// C++ exceptions carry no stack; their type is the nearest thing to say where they came from.
std::string TypeNameOf(const std::exception& e) {
  const char* mangled = typeid(e).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  return name;
}

void Walk(ListenerList& list, bool value) {
  const uint64_t version = list.version;
  for (size_t i = 0;; ++i) {
    if (list.version != version) throw ListenerListChangedError();
    if (i >= list.items.size()) return;
    MainThreadQueue::Listener listener = list.items[i];  // it may remove itself
    try {
      (*listener)(value);
    } catch (const std::exception& e) {
      engine::Debug::LogError(std::string(settings::kListenerFailurePrefix) + e.what() +
                              std::string(settings::kListenerFailureSeparator) + TypeNameOf(e));
    } catch (...) {
      engine::Debug::LogError(std::string(settings::kListenerFailurePrefix) + "unknown failure");
    }
  }
}
}  // namespace

MainThreadQueue::Listener MainThreadQueue::MakeListener(std::function<void(bool)> f) {
  if (!f) return nullptr;
  return std::make_shared<const std::function<void(bool)>>(std::move(f));
}

engine::Ref<MainThreadQueue> MainThreadQueue::Instance() { return InstanceSlot(); }

bool MainThreadQueue::IsDisabled() { return S().disabled.load(std::memory_order_acquire); }

void MainThreadQueue::EnsureInstance() {
  if (InstanceSlot()) return;
  if (!engine::Application::isPlaying()) {
    S().disabled.store(true, std::memory_order_release);
    return;
  }
  auto go = engine::GameObject::New(std::string(settings::kMainThreadQueueObject));
  engine::Object::DontDestroyOnLoad(go.get());
  InstanceSlot() = go->AddComponent<MainThreadQueue>();
  S().live.store(true, std::memory_order_release);
}

void MainThreadQueue::Enqueue(Action action) {
  if (!action) throw ArgumentMissingError(std::string(settings::kEnqueueParameter));
  auto& s = S();
  if (s.disabled.load(std::memory_order_acquire)) return;
  std::lock_guard lock(s.lock);
  s.pending.push_back(std::move(action));
  s.empty.store(false, std::memory_order_release);
}

void MainThreadQueue::Post(engine::Coroutine routine) {
  if (!routine || !S().live.load(std::memory_order_acquire)) return;
  // std::function needs a copyable callable; the routine itself is move-only.
  auto holder = std::make_shared<engine::Coroutine>(std::move(routine));
  Enqueue([holder] {
    auto queue = Instance();
    if (!queue) throw NoQueueInstanceError();
    queue->StartCoroutine(std::move(*holder));
  });
}

void MainThreadQueue::AddPauseListener(const Listener& l) { AddTo(PauseListeners(), l); }
void MainThreadQueue::RemovePauseListener(const Listener& l) { RemoveFrom(PauseListeners(), l); }
void MainThreadQueue::AddFocusListener(const Listener& l) { AddTo(FocusListeners(), l); }
void MainThreadQueue::RemoveFocusListener(const Listener& l) { RemoveFrom(FocusListeners(), l); }

void MainThreadQueue::Awake() { engine::Object::DontDestroyOnLoad(gameObject().get()); }

void MainThreadQueue::Update() {
  auto& s = S();
  if (draining_ || s.disabled.load(std::memory_order_acquire)) return;
  if (s.empty.load(std::memory_order_acquire)) return;
  running_.clear();
  {
    std::lock_guard lock(s.lock);
    running_.swap(s.pending);
    s.empty.store(true, std::memory_order_release);
  }
  draining_ = true;
  // A failing action is logged and the rest of the batch still runs: dropping them would lose
  // work other threads handed over (download notices, native callbacks).
  for (auto& action : running_) {
    try {
      action();
    } catch (const std::exception& e) {
      engine::Debug::LogException(e, this);
    } catch (...) {
      engine::Debug::LogError(std::string(settings::kActionFailurePrefix) + "unknown failure",
                              this);
    }
  }
  draining_ = false;
  running_.clear();  // do not keep what the actions captured alive until the next batch
}

void MainThreadQueue::OnDestroy() {
  if (InstanceSlot().get() == this || !InstanceSlot()) {
    InstanceSlot() = nullptr;
    S().live.store(false, std::memory_order_release);
  }
}

void MainThreadQueue::NotifyPause(bool paused) { Walk(PauseListeners(), paused); }
void MainThreadQueue::NotifyFocus(bool focused) { Walk(FocusListeners(), focused); }

}  // namespace core
