// The player's frame loop: the clock and the frame's time values, the order of one frame (see
// Player.h), running frames to a limit, and the start-of-frame work (scene load, native
// messages, pollers).
#include "engine/Player.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "engine/Debug.h"
#include "engine/NativeMessages.h"
#include "engine/PlayerInternals.h"
#include "engine/Transform.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

namespace {
constexpr int64_t kNsPerSecond = 1'000'000'000;
int64_t ToNs(double seconds) { return static_cast<int64_t>(seconds * kNsPerSecond + 0.5); }
}  // namespace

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
    ForEachBehaviour(Behaviour::kFixedUpdateMessage, [&](Behaviour& b) {
      if (b.started_) Safely(&b, [&] { b.FixedUpdate(); });
    });
    ++phaseTick_;
    RunRoutines(Phase::AfterFixedUpdate);
    time_.inFixedStep = false;
  }

  RunStarts();
  ForEachBehaviour(Behaviour::kUpdateMessage, [&](Behaviour& b) {
    if (b.started_) Safely(&b, [&] { b.Update(); });
  });
  ++phaseTick_;
  RunRoutines(Phase::AfterUpdate);
  RunInvokes();
  RunStarts();
  ForEachBehaviour(Behaviour::kLateUpdateMessage, [&](Behaviour& b) {
    if (b.started_) Safely(&b, [&] { b.LateUpdate(); });
  });
  ++phaseTick_;
  for (size_t i = 0; i < stages_.size(); ++i) Safely(nullptr, [&] { stages_[i].second(); });
  RunRoutines(Phase::EndOfFrame);
  ProcessDestroys();
  audio_->MixFrame(dtNs);  // the sound of this frame, on frame time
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

void Player::LoadPendingScene() {
  auto request = scenes_.TakeRequest();
  if (!request) return;
  std::vector<std::shared_ptr<GameObject>> doomed;
  for (auto& go : objects_)
    if (go && !go->keep_ && (!go->transform() || !go->transform()->parent())) doomed.push_back(go);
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

void Player::SetFrameStage(std::string_view name, std::function<void()> stage) {
  for (auto& [n, f] : stages_)
    if (n == name) {
      f = std::move(stage);
      return;
    }
  stages_.emplace_back(std::string(name), std::move(stage));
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

}  // namespace engine
