#pragma once
// The persistent component on which host objects that are not components run their coroutines,
// and a small registry of tick entries ticked at a fixed interval through the engine's repeating
// invoke (every 1.0 s from its start, the first tick at once). Main thread only.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Player.h"

namespace core {

// Something ticked by the coroutine host.
class Tickable {
 public:
  virtual ~Tickable() = default;
  virtual void Tick() = 0;
};

// One registration, made and held by scripts. Stopped is never cleared again: a stopped entry is
// silent until it is removed. Count is the number of ticks delivered.
struct TickEntry {
  bool Stopped = false;
  bool Removed = false;
  std::shared_ptr<Tickable> Target;
  int32_t Count = 0;

 private:
  friend class CoroutineHost;
  bool missingTargetLogged_ = false;
};

// StartTicking with an interval that is not a positive, finite number of seconds.
class TickIntervalError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class CoroutineHost : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "CoroutineHost";
  std::string_view TypeName() const override { return kTypeName; }

  CoroutineHost();

  // The newest host that woke up; null once it is destroyed.
  static engine::Ref<CoroutineHost> Instance();

  float Interval() const { return interval_; }
  void SetInterval(float seconds) { interval_ = seconds; }
  // Ticks at once and then every `seconds`, beside any ticking started before (StopTicking ends all).
  void StartTicking(float seconds);
  void StopTicking();
  bool IsTicking() const;

  void Add(const std::shared_ptr<TickEntry>& entry);
  void Remove(const std::shared_ptr<TickEntry>& entry);
  void Stop(const std::shared_ptr<TickEntry>& entry);
  void Keep(const std::shared_ptr<TickEntry>& entry);
  const std::vector<std::shared_ptr<TickEntry>>& Entries() const { return entries_; }

  // One pass over the entries; the repeating invoke calls it by name.
  void Tick();

  void Awake() override;
  void Start() override;

 private:
  TickEntry* Find(const std::shared_ptr<TickEntry>& entry) const;

  float interval_ = 0;
  bool ticking_ = false;
  std::vector<std::shared_ptr<TickEntry>> entries_;
};

}  // namespace core
