#include "engine/Player.h"

#include <algorithm>
#include <atomic>

#include "engine/Debug.h"
#include "engine/NativeMessages.h"
#include "engine/Transform.h"

namespace engine {

namespace {
std::atomic<Player*> g_current{nullptr};
constexpr int64_t kNsPerSecond = 1'000'000'000;
int64_t ToNs(double seconds) { return static_cast<int64_t>(seconds * kNsPerSecond + 0.5); }
}  // namespace

void ReportMessageException(const std::exception& e, const Object* context) { Debug::LogException(e, context); }

namespace coro_detail {
long long FrameCount() {
  auto* p = Player::TryCurrent();
  return p ? p->time().frameCount : 0;
}
long long PhaseTick() {
  auto* p = Player::TryCurrent();
  return p ? p->phaseTick() : 0;
}
double GameTime() {
  auto* p = Player::TryCurrent();
  return p ? p->time().time : 0;
}
}  // namespace coro_detail

struct Player::Routine {
  int id;
  std::weak_ptr<Behaviour> owner;
  CoroutineFrame root;
  bool running = false;
  bool stopped = false;
  void DestroyFrame() {
    if (root) root.destroy();
    root = {};
  }
};

Player::Player(PlayerConfig config) : config_(std::move(config)) {
  if (config_.manualClock)
    clock_ = std::make_unique<ManualClock>();
  else
    clock_ = std::make_unique<RealClock>();
  if (!app_.persistentDataPath.empty())
    prefs_ = PrefsStore(std::filesystem::path(app_.persistentDataPath) / "PlayerPrefs.txt");
  previous_ = g_current.exchange(this);
}

Player::~Player() {
  Shutdown();
  for (auto& r : routines_) r->DestroyFrame();
  routines_.clear();
  Player* self = this;
  g_current.compare_exchange_strong(self, previous_);
}

Player* Player::TryCurrent() { return g_current.load(); }

Player& Player::Current() {
  Player* p = g_current.load();
  if (!p) throw NoPlayerError();
  return *p;
}

// --- objects -----------------------------------------------------------------------------

Ref<GameObject> Player::CreateGameObject(std::string name) {
  auto go = std::make_shared<GameObject>(std::move(name));
  go->sceneHandle_ = scenes_.active.handle;
  objects_.push_back(go);
  go->Attach(std::make_shared<Transform>());
  return Ref<GameObject>(go);
}

Ref<GameObject> Player::FindGameObject(std::string_view name) const {
  for (auto& go : objects_)
    if (!go->IsDestroyed() && go->name() == name && go->activeInHierarchy()) return Ref<GameObject>(go);
  return {};
}

void Player::DetachGameObject(const GameObject* go) {
  std::erase_if(objects_, [go](const auto& p) { return p.get() == go; });
}

void Player::QueueDestroy(std::shared_ptr<Object> obj) { destroyQueue_.push_back(std::move(obj)); }

void Player::QueueDestroy(std::shared_ptr<Object> obj, double delay) {
  timedDestroys_.push_back({obj, time_.time + delay});
}

std::vector<Ref<GameObject>> Player::RootObjects(int sceneHandle) const {
  std::vector<Ref<GameObject>> roots;
  for (auto& go : objects_)
    if (go->sceneHandle_ == sceneHandle && !go->IsDestroyed() && (!go->transform() || !go->transform()->parent()))
      roots.emplace_back(go);
  return roots;
}

// --- lifecycle ---------------------------------------------------------------------------

void Player::OnComponentAttached(const std::shared_ptr<Component>& c) {
  auto b = std::dynamic_pointer_cast<Behaviour>(c);
  if (!b) return;
  behaviours_.push_back(b);
  auto go = b->gameObject().lock();
  if (go && go->activeInHierarchy()) ActivateBehaviour(*b);
}

void Player::ActivateBehaviour(Behaviour& b) {
  auto keep = b.shared_from_this();
  if (!b.awoken_) {
    b.awoken_ = true;
    Safely(&b, [&] { b.Awake(); });
  }
  if (!b.enabled_ || b.enabledState_ || !b.isActiveAndEnabled()) return;
  b.enabledState_ = true;
  Safely(&b, [&] { b.OnEnable(); });
  if (!b.started_ && !b.startQueued_) {
    b.startQueued_ = true;
    pendingStarts_.push_back(std::static_pointer_cast<Behaviour>(keep));
  }
}

void Player::DeactivateBehaviour(Behaviour& b) {
  if (!b.enabledState_) return;
  auto keep = b.shared_from_this();
  b.enabledState_ = false;
  Safely(&b, [&] { b.OnDisable(); });
}

void Player::RunStarts() {
  // Starts may add components whose Start is due in this same pass.
  for (int round = 0; round < 1000 && !pendingStarts_.empty(); ++round) {
    auto batch = std::exchange(pendingStarts_, {});
    for (auto& w : batch) {
      auto b = w.lock();
      if (!b) continue;
      b->startQueued_ = false;
      if (b->started_ || b->IsDestroyed() || !b->enabledState_) continue;
      b->started_ = true;
      Safely(b.get(), [&] { b->Start(); });
    }
  }
}

template <class F>
void Player::ForEachBehaviour(F&& f) {
  std::vector<std::shared_ptr<Behaviour>> snapshot;
  snapshot.reserve(behaviours_.size());
  size_t dead = 0;
  for (auto& w : behaviours_) {
    if (auto b = w.lock(); b && !b->IsDestroyed())
      snapshot.push_back(std::move(b));
    else
      ++dead;
  }
  if (dead > behaviours_.size() / 2)
    std::erase_if(behaviours_, [](const auto& w) {
      auto b = w.lock();
      return !b || b->IsDestroyed();
    });
  for (auto& b : snapshot)
    if (!b->IsDestroyed() && b->enabledState_) f(*b);
}

void Player::SendApplicationPause(bool paused) {
  ForEachBehaviour([&](Behaviour& b) { Safely(&b, [&] { b.OnApplicationPause(paused); }); });
}

void Player::SendApplicationFocus(bool focused) {
  ForEachBehaviour([&](Behaviour& b) { Safely(&b, [&] { b.OnApplicationFocus(focused); }); });
}

// --- frame loop --------------------------------------------------------------------------

void Player::Step() {
  int fps = app_.targetFrameRate;
  int64_t interval = fps > 0 ? kNsPerSecond / fps : (clock_->manual() ? kNsPerSecond / 60 : 0);
  int64_t dtNs = 0;
  if (time_.frameCount == 0) {
    lastFrameNs_ = clock_->NowNs();
    dtNs = clock_->manual() ? interval : 0;
  } else {
    clock_->WaitUntilNs(lastFrameNs_ + interval);
    int64_t now = clock_->NowNs();
    dtNs = now - lastFrameNs_;
    lastFrameNs_ = now;
  }
  dtNs = std::min(dtNs, ToNs(time_.maximumDeltaTime));
  if (time_.frameCount > 0) scaledNs_ += static_cast<int64_t>(static_cast<double>(dtNs) * time_.timeScale);
  time_.unscaledDeltaTime = static_cast<double>(dtNs) / kNsPerSecond;
  time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
  time_.time = static_cast<double>(scaledNs_) / kNsPerSecond;
  if (time_.frameCount > 0) time_.unscaledTime += time_.unscaledDeltaTime;
  time_.realtimeSinceStartup = static_cast<double>(clock_->NowNs()) / kNsPerSecond;
  ++time_.frameCount;
  ++phaseTick_;

  LoadPendingScene();
  DeliverNativeMessages();
  RunPollers();
  input_.BeginFrame();

  const int64_t fixedStep = std::max<int64_t>(1, ToNs(time_.fixedDeltaTime));
  while (fixedNs_ + fixedStep <= scaledNs_) {
    fixedNs_ += fixedStep;
    time_.fixedTime = static_cast<double>(fixedNs_) / kNsPerSecond;
    time_.inFixedStep = true;
    RunStarts();
    ForEachBehaviour([&](Behaviour& b) {
      if (b.started_) Safely(&b, [&] { b.FixedUpdate(); });
    });
    ++phaseTick_;
    RunRoutines(Phase::AfterFixedUpdate);
    time_.inFixedStep = false;
  }

  RunStarts();
  ForEachBehaviour([&](Behaviour& b) {
    if (b.started_) Safely(&b, [&] { b.Update(); });
  });
  ++phaseTick_;
  RunRoutines(Phase::AfterUpdate);
  RunInvokes();
  RunStarts();
  ForEachBehaviour([&](Behaviour& b) {
    if (b.started_) Safely(&b, [&] { b.LateUpdate(); });
  });
  ++phaseTick_;
  RunRoutines(Phase::EndOfFrame);
  ProcessDestroys();
}

int64_t Player::Run(const Limits& limits) {
  int64_t frames = 0;
  double start = time_.time;
  stopFlag_ = limits.stopFlag;
  // A frame that never ends (a script stuck in a loop) cannot reach the game-time limit; the
  // wall clock ends it a little after the limit instead.
  if (limits.seconds >= 0)
    wallDeadline_ = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(limits.seconds)) +
                    kStuckFrameGrace;
  while (!quitRequested_) {
    Step();
    ++frames;
    if (limits.frames >= 0 && frames >= limits.frames) break;
    if (limits.seconds >= 0 && time_.time - start >= limits.seconds) break;
    if (limits.stop && limits.stop()) RequestStop();
    if (StopRequested()) break;
  }
  wallDeadline_.reset();
  return frames;
}

bool Player::StopRequested() const noexcept {
  if (shutDown_.load(std::memory_order_relaxed)) return false;
  if (stopRequested_.load(std::memory_order_relaxed)) return true;
  if (stopFlag_ && stopFlag_->load(std::memory_order_relaxed)) return true;
  return wallDeadline_ && std::chrono::steady_clock::now() >= *wallDeadline_;
}

void Player::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  ForEachBehaviour([&](Behaviour& b) { Safely(&b, [&] { b.OnApplicationQuit(); }); });
  for (int round = 0; round < 100 && !objects_.empty(); ++round) {
    std::vector<std::shared_ptr<GameObject>> roots;
    for (auto& go : objects_)
      if (!go->transform() || !go->transform()->parent()) roots.push_back(go);
    if (roots.empty()) roots = objects_;
    for (auto& go : roots) Object::DestroyImmediate(go.get());
  }
  destroyQueue_.clear();
  timedDestroys_.clear();
  pollers_.clear();
  try {
    prefs_.Save();
  } catch (const std::exception& e) {
    Debug::LogException(e);
  }
}

void Player::LoadPendingScene() {
  auto request = scenes_.TakeRequest();
  if (!request) return;
  std::vector<std::shared_ptr<GameObject>> doomed;
  for (auto& go : objects_)
    if (!go->keep_ && (!go->transform() || !go->transform()->parent())) doomed.push_back(go);
  for (auto& go : doomed) Object::DestroyImmediate(go.get());
  scenes_.active = Scene{scenes_.nextHandle++, *request, scenes_.name(*request)};
  try {
    if (auto& build = scenes_.builder(*request)) build();
    scenes_.sceneLoaded.Raise(scenes_.active, LoadSceneMode::Single);
  } catch (const std::exception& e) {
    Debug::LogException(e);
  }
}

void Player::DeliverNativeMessages() {
  for (auto& m : TakeNativeMessages()) {
    auto go = FindGameObject(m.objectName);
    if (!go) {
      Debug::LogError("SendMessage: object " + m.objectName + " not found!");
      continue;
    }
    go->SendMessage(m.method, m.text);
  }
}

void Player::RunPollers() {
  auto batch = std::exchange(pollers_, {});
  std::vector<std::function<bool()>> keep;
  for (auto& poll : batch) {
    bool done = true;
    try {
      done = poll();
    } catch (const std::exception& e) {
      Debug::LogException(e);
    }
    if (!done) keep.push_back(std::move(poll));
  }
  // Pollers added while these ran go after the ones still waiting.
  keep.insert(keep.end(), std::make_move_iterator(pollers_.begin()), std::make_move_iterator(pollers_.end()));
  pollers_ = std::move(keep);
}

void Player::ProcessDestroys() {
  // Due delayed destroys join this frame's queue (due as a wait for seconds would resume).
  std::erase_if(timedDestroys_, [&](const TimedDestroy& d) {
    auto obj = d.obj.lock();
    if (!obj || obj->destroyed_) return true;
    if (time_.time + 1e-9 < d.at) return false;
    Object::Destroy(obj.get());
    return true;
  });
  for (int round = 0; round < 100 && !destroyQueue_.empty(); ++round) {
    auto batch = std::exchange(destroyQueue_, {});
    for (auto& obj : batch) {
      obj->pendingDestroy_ = false;
      Object::DestroyImmediate(obj.get());
    }
  }
}

// --- coroutines --------------------------------------------------------------------------

CoroutineHandle Player::StartCoroutine(Behaviour& owner, Coroutine routine) {
  auto go = owner.gameObject().lock();
  if (owner.IsDestroyed() || !go || !go->activeInHierarchy()) {
    Debug::LogError("Coroutine couldn't be started because the game object '" + owner.name() + "' is inactive!", &owner);
    return {};
  }
  CoroutineFrame frame = routine.Release();
  if (!frame) return {};
  auto r = std::make_unique<Routine>();
  r->id = nextRoutineId_++;
  r->owner = std::static_pointer_cast<Behaviour>(owner.shared_from_this());
  r->root = frame;
  Routine* raw = r.get();
  routines_.push_back(std::move(r));
  StepRoutine(*raw, Phase::Start);  // runs to its first wait, as the engine does
  return {raw->id};
}

void Player::StopCoroutine(CoroutineHandle handle) {
  for (auto& r : routines_)
    if (r->id == handle.id) {
      r->stopped = true;
      if (!r->running) r->DestroyFrame();
    }
}

void Player::StopAllCoroutines(const Behaviour& owner) {
  for (auto& r : routines_) {
    auto o = r->owner.lock();
    if (o.get() == &owner || !o) {
      r->stopped = true;
      if (!r->running) r->DestroyFrame();
    }
  }
}

size_t Player::runningCoroutines() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(),
                                           [](const auto& r) { return !r->stopped && r->root; }));
}

bool Player::Ready(const CoroutinePromise& p, Phase phase) const {
  switch (p.wait) {
    case WaitKind::None: return true;
    case WaitKind::NextFrame: return phase == Phase::AfterUpdate && p.frame < time_.frameCount;
    case WaitKind::Seconds:
      return phase == Phase::AfterUpdate && p.frame < time_.frameCount && time_.time + 1e-9 >= p.until;
    case WaitKind::EndOfFrame: return phase == Phase::EndOfFrame && p.tick < phaseTick_;
    case WaitKind::FixedUpdate: return phase == Phase::AfterFixedUpdate && p.tick < phaseTick_;
    case WaitKind::Async: return phase == Phase::AfterUpdate && p.tick < phaseTick_ && (!p.op || p.op->isDone());
    case WaitKind::Until: return phase == Phase::AfterUpdate && p.tick < phaseTick_ && (!p.predicate || p.predicate());
    case WaitKind::Nested: return false;
  }
  return false;
}

bool Player::StepRoutine(Routine& r, Phase phase) {
  if (r.stopped || !r.root) return false;
  auto owner = r.owner.lock();
  auto go = owner ? owner->gameObject().lock() : nullptr;
  if (!owner || owner->IsDestroyed() || !go || !go->activeInHierarchy()) {
    r.stopped = true;
    r.DestroyFrame();
    return false;
  }
  r.running = true;
  std::vector<CoroutineFrame> chain;
  for (int guard = 0; guard < 100000 && !r.stopped; ++guard) {
    chain.assign(1, r.root);
    while (chain.back().promise().wait == WaitKind::Nested && chain.back().promise().child)
      chain.push_back(chain.back().promise().child);
    CoroutineFrame leaf = chain.back();
    if (leaf.done()) {
      std::exception_ptr error = leaf.promise().error;
      if (chain.size() == 1) {
        if (error) {
          try {
            std::rethrow_exception(error);
          } catch (const std::exception& e) {
            ReportMessageException(e, owner.get());
          } catch (...) {
          }
        }
        r.stopped = true;
        break;
      }
      CoroutinePromise& parent = chain[chain.size() - 2].promise();
      parent.child.destroy();
      parent.child = {};
      parent.childError = error;
      parent.wait = WaitKind::None;
      chain[chain.size() - 2].resume();
      continue;
    }
    if (!Ready(leaf.promise(), phase)) break;
    leaf.promise().wait = WaitKind::None;
    leaf.promise().op.reset();
    leaf.promise().predicate = nullptr;
    leaf.resume();
  }
  r.running = false;
  if (r.stopped) {
    r.DestroyFrame();
    return false;
  }
  return true;
}

void Player::RunRoutines(Phase phase) {
  std::vector<Routine*> snapshot;
  snapshot.reserve(routines_.size());
  for (auto& r : routines_) snapshot.push_back(r.get());
  for (Routine* r : snapshot) StepRoutine(*r, phase);
  std::erase_if(routines_, [](const auto& r) { return !r->running && (r->stopped || !r->root); });
}

// --- invokes -----------------------------------------------------------------------------

void Player::AddInvoke(Behaviour& owner, std::string name, double delay, double rate) {
  invokes_.push_back({std::static_pointer_cast<Behaviour>(owner.shared_from_this()), std::move(name),
                      time_.time + std::max(0.0, delay), rate, nextInvokeId_++});
}

void Player::CancelInvoke(const Behaviour& owner, std::string_view name) {
  std::erase_if(invokes_, [&](const InvokeEntry& e) {
    auto o = e.owner.lock();
    return !o || (o.get() == &owner && (name.empty() || e.name == name));
  });
}

bool Player::IsInvoking(const Behaviour& owner, std::string_view name) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& e) {
    return e.owner.lock().get() == &owner && (name.empty() || e.name == name);
  });
}

void Player::RunInvokes() {
  std::vector<int> due;
  for (auto& e : invokes_)
    if (time_.time + 1e-9 >= e.next) due.push_back(e.id);
  for (int id : due) {
    auto it = std::find_if(invokes_.begin(), invokes_.end(), [id](const InvokeEntry& e) { return e.id == id; });
    if (it == invokes_.end()) continue;  // cancelled by an earlier call
    auto owner = it->owner.lock();
    std::string name = it->name;
    if (it->rate > 0) {
      while (it->next <= time_.time + 1e-9) it->next += it->rate;
    } else {
      invokes_.erase(it);
    }
    if (!owner || owner->IsDestroyed()) continue;
    auto go = owner->gameObject().lock();
    if (!go || !go->activeInHierarchy()) continue;
    bool found = false;
    Safely(owner.get(), [&] { found = owner->ReceiveMessage(name, {}); });
    if (!found) Debug::LogError("Trying to Invoke method: " + std::string(owner->TypeName()) + "." + name + " couldn't be called.", owner.get());
  }
  std::erase_if(invokes_, [](const InvokeEntry& e) { return e.owner.expired(); });
}

}  // namespace engine
