#include "core/script/CoroutineHost.h"

#include <algorithm>
#include <cmath>

#include "core/settings/CoreSettings.h"
#include "engine/Debug.h"

namespace core {

namespace {
engine::Ref<CoroutineHost>& InstanceSlot() {
  static engine::Ref<CoroutineHost> instance;
  return instance;
}
}  // namespace

CoroutineHost::CoroutineHost() {
  RegisterMessage(std::string(settings::kTickMessage),
                  [this](const engine::MessageArg&) { Tick(); });
}

engine::Ref<CoroutineHost> CoroutineHost::Instance() { return InstanceSlot(); }

void CoroutineHost::Awake() {
  if (InstanceSlot()) engine::Debug::LogError(settings::kCoroutineHostDuplicate, this);
  InstanceSlot() = engine::Ref<CoroutineHost>::FromRaw(this);
}

void CoroutineHost::Start() { StartTicking(1.0f); }

void CoroutineHost::StartTicking(float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0)
    throw TickIntervalError("tick interval must be a positive number of seconds, not " +
                            std::to_string(seconds));
  // Each call adds a repeating invoke; the ones started before keep running until StopTicking.
  interval_ = seconds;
  InvokeRepeating(std::string(settings::kTickMessage), 0.0, seconds);
}

void CoroutineHost::StopTicking() { CancelInvoke(settings::kTickMessage); }

bool CoroutineHost::IsTicking() const { return IsInvoking(settings::kTickMessage); }

TickEntry* CoroutineHost::Find(const std::shared_ptr<TickEntry>& entry) const {
  if (!entry) return nullptr;
  return std::find(entries_.begin(), entries_.end(), entry) != entries_.end() ? entry.get()
                                                                              : nullptr;
}

void CoroutineHost::Add(const std::shared_ptr<TickEntry>& entry) {
  if (entry && !Find(entry)) entries_.push_back(entry);
}

void CoroutineHost::Remove(const std::shared_ptr<TickEntry>& entry) {
  if (auto* e = Find(entry)) e->Removed = true;
}

void CoroutineHost::Keep(const std::shared_ptr<TickEntry>& entry) {
  if (auto* e = Find(entry)) e->Removed = false;
}

void CoroutineHost::Stop(const std::shared_ptr<TickEntry>& entry) {
  if (auto* e = Find(entry)) e->Stopped = true;
}

void CoroutineHost::Tick() {
  if (entries_.empty() || ticking_) return;  // a target that ticks the host again gets nothing
  ticking_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{ticking_};
  // Entries added by a target during the pass are ticked from the next pass on.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count && i < entries_.size(); ++i) {
    std::shared_ptr<TickEntry> entry = entries_[i];  // a target may drop its own last reference
    if (entry->Removed || entry->Stopped) continue;
    if (!entry->Target) {
      // One broken entry must not silence the ones after it, every tick, for the rest of the run.
      if (!std::exchange(entry->missingTargetLogged_, true))
        engine::Debug::LogError(settings::kTickTargetMissing, this);
      continue;
    }
    entry->missingTargetLogged_ = false;
    auto target = entry->Target;
    try {
      target->Tick();
    } catch (const std::exception& e) {
      engine::Debug::LogException(e, this);
    } catch (...) {
      engine::Debug::LogError(settings::kTickTargetFailed, this);
    }
    entry->Count = static_cast<int32_t>(static_cast<uint32_t>(entry->Count) + 1u);
  }
  for (size_t i = entries_.size(); i-- > 0;)
    if (entries_[i]->Removed) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace core
