#pragma once
// The player: owns every game object and runs the frame loop in the engine's order.
//   scene load (if one was asked for) -> queued native messages -> input ->
//   FixedUpdate steps (with their coroutines) -> Start of new behaviours -> Update ->
//   coroutines and invokes -> LateUpdate -> end-of-frame coroutines -> deferred Destroy
// One player is current at a time (the one made last and not yet destroyed); the engine's static
// API (Time, Application, GameObject::New, ...) reads it.
// The sources follow the concerns below: Player.cpp (construction, objects), PlayerLifecycle.cpp,
// PlayerFrameLoop.cpp, PlayerDestroyQueue.cpp, PlayerCoroutines.cpp and PlayerInvokes.cpp.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Application.h"
#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace engine {

class AudioMixer;

// The engine's log of an exception escaping a message (Debug.LogException).
void ReportMessageException(const std::exception& e, const Object* context);

struct PlayerConfig {
  ApplicationState application;
  bool manualClock = true;  // frames as fast as they compute; time steps by the frame interval
};

class NoPlayerError : public std::logic_error {
 public:
  NoPlayerError() : std::logic_error("no engine player is running") {}
};

class Player {
 public:
  explicit Player(PlayerConfig config = {});
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  static Player* TryInstance();
  static Player& Instance();  // throws NoPlayerError

  // Runs one frame.
  void Step();
  struct Limits {
    int64_t frames = -1;    // stop after this many frames (-1: no limit)
    double seconds = -1;    // stop once this much game time has passed
    std::function<bool()> stop;  // polled after each frame
    // Set from a signal handler; read between frames and by StopRequested inside a frame.
    const std::atomic<bool>* stopFlag = nullptr;
  };
  // Runs frames until Quit, a limit or stop(); returns the number of frames run.
  int64_t Run(const Limits& limits);
  // Whether the running frame should end now: a stop was asked (RequestStop, the limits' stop
  // flag or stop()), or a frame has run past the time limit by more than kStuckFrameGrace of
  // wall time. Script hooks ask this inside long-running code; false once Shutdown began, so
  // the teardown's own script calls run.
  bool StopRequested() const noexcept;
  void RequestStop() noexcept { stopRequested_.store(true, std::memory_order_relaxed); }
  static constexpr std::chrono::seconds kStuckFrameGrace{1};
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // OnApplicationQuit to every behaviour, then every object destroyed; runs once.
  void Shutdown();

  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);

  ApplicationState& application() { return app_; }
  TimeState& time() { return time_; }
  ScreenState& screen() { return screen_; }
  InputState& input() { return input_; }
  SceneList& scenes() { return scenes_; }
  PrefsStore& prefs() { return prefs_; }
  Clock& clock() { return *clock_; }
  // Mixes the sound at the end of every frame; the executable installs its output.
  AudioMixer& audio() { return *audio_; }

  // Objects.
  Ref<GameObject> CreateGameObject(std::string name);
  Ref<GameObject> FindGameObject(std::string_view name) const;
  size_t objectCount() const { return objects_.size() - releasedObjects_; }
  // The root objects of a scene (by handle), in creation order; destroyed ones left out.
  std::vector<Ref<GameObject>> RootObjects(int sceneHandle) const;
  // Every root object of every scene (those kept across loads included), in creation order.
  std::vector<Ref<GameObject>> AllRootObjects() const;
  void QueueDestroy(std::shared_ptr<Object> obj);
  // Queued for the end of the frame in which `delay` more seconds of game time have passed.
  void QueueDestroy(std::shared_ptr<Object> obj, double delay);

  // Coroutines and invokes of a behaviour.
  CoroutineHandle StartCoroutine(Behaviour& owner, Coroutine routine);
  void StopCoroutine(CoroutineHandle handle);
  void StopAllCoroutines(const Behaviour& owner);
  size_t runningCoroutines() const;
  void AddInvoke(Behaviour& owner, std::string name, double delay, double rate);
  void CancelInvoke(const Behaviour& owner, std::string_view name);  // empty name: all of them
  bool IsInvoking(const Behaviour& owner, std::string_view name) const;

  // Lifecycle plumbing used by GameObject and Behaviour.
  void OnComponentAttached(const std::shared_ptr<Component>& c);
  void ActivateBehaviour(Behaviour& b);    // Awake (once) and OnEnable, queues Start
  void DeactivateBehaviour(Behaviour& b);  // OnDisable if enabled
  void DetachGameObject(const GameObject* go);
  // A destroyed behaviour leaves the frame's list; while a message walk runs it stays held
  // until the walk ends, so that no running message loses its object.
  void ReleaseBehaviour(Behaviour& b);
  // The behaviour's type does not implement that per-frame message (its default body ran).
  void NoteMessageMissing(Behaviour& b, uint8_t message);
  // That behaviour alone needs none of these per-frame messages any more.
  void SkipFrameMessages(Behaviour& b, uint8_t messages);
  // Calls a lifecycle message; an exception is logged as the engine does and does not escape.
  template <class F>
  void Safely(Object* context, F&& f);

  int64_t phaseTick() const { return phaseTick_; }

  // Work that finishes outside the frame (threads, sockets) is polled at the start of each
  // frame on the main thread; a poller returns true once it is done and is then dropped.
  void AddFramePoller(std::function<bool()> poll) { pollers_.push_back(std::move(poll)); }
  // A stage of every frame after LateUpdate and before the end-of-frame routines, where the UI
  // lays out and draws; one per name, run in the order first set.
  void SetFrameStage(std::string_view name, std::function<void()> stage);
  // State that an engine area keeps per player (the UI's canvas list, the renderer's caches):
  // made on first use, gone with the player.
  template <class T>
  T& Extension() {
    auto& slot = extensions_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

 private:
  enum class Phase { Start, AfterFixedUpdate, AfterUpdate, EndOfFrame };
  struct Routine;
  struct InvokeEntry {
    std::weak_ptr<Behaviour> owner;
    std::string name;
    double next;
    double rate;  // <= 0: once
    int id;
  };

  void LoadPendingScene();
  void RunStarts();
  // Calls f on every live, enabled behaviour attached before the walk began whose type
  // implements `message` (0: every one).
  template <class F>
  void ForEachBehaviour(uint8_t message, F&& f);
  void EndBehaviourWalk();
  void CompactBehaviours();
  void RunRoutines(Phase phase);
  bool StepRoutine(Routine& r, Phase phase);  // false when the routine has ended
  bool Ready(const CoroutinePromise& p, Phase phase) const;
  void RunInvokes();
  void ProcessDestroys();
  void DeliverNativeMessages();
  void RunPollers();

  PlayerConfig config_;
  ApplicationState& app_ = config_.application;
  TimeState time_;
  ScreenState screen_;
  InputState input_;
  SceneList scenes_;
  PrefsStore prefs_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<AudioMixer> audio_;
  int64_t lastFrameNs_ = 0;
  int64_t scaledNs_ = 0;
  int64_t fixedNs_ = 0;
  int64_t phaseTick_ = 0;
  bool quitRequested_ = false;
  std::atomic<bool> shutDown_ = false;
  std::atomic<bool> stopRequested_ = false;
  const std::atomic<bool>* stopFlag_ = nullptr;
  std::optional<std::chrono::steady_clock::time_point> wallDeadline_;

  // Every object not yet destroyed, in creation order; a destroyed object's slot is null until
  // the list is compacted, so that a destroy costs the same however many objects live.
  std::vector<std::shared_ptr<GameObject>> objects_;
  size_t releasedObjects_ = 0;
  void CompactObjects();
  // Every attached behaviour not yet destroyed, in attach order. The player holds each one, so a
  // frame's walks take no reference per behaviour; `skips` holds the per-frame messages its type
  // lacks, so a walk passes it without touching the object. Released slots are null until the
  // list is compacted.
  struct LiveBehaviour {
    std::shared_ptr<Behaviour> behaviour;
    uint8_t skips = 0;
  };
  std::vector<LiveBehaviour> behaviours_;
  size_t releasedBehaviours_ = 0;
  int walkDepth_ = 0;                            // message walks running (they may nest)
  std::vector<size_t> releaseAfterWalk_;         // slots destroyed while a walk ran
  std::unordered_map<std::type_index, uint8_t> missingMessages_;  // by type, learnt as they run
  std::vector<std::weak_ptr<Behaviour>> pendingStarts_;
  std::vector<std::shared_ptr<Object>> destroyQueue_;
  struct TimedDestroy {
    std::weak_ptr<Object> obj;  // a delay does not keep the object alive
    double at;
  };
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<std::unique_ptr<Routine>> routines_;
  std::vector<InvokeEntry> invokes_;
  std::vector<std::function<bool()>> pollers_;
  std::vector<std::pair<std::string, std::function<void()>>> stages_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> extensions_;
  int nextRoutineId_ = 1;
  int nextInvokeId_ = 1;
  Player* previous_ = nullptr;
};

template <class F>
void Player::Safely(Object* context, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ReportMessageException(e, context);
  }
}

}  // namespace engine
