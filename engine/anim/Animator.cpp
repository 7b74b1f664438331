#include "engine/anim/Animator.h"

#include <cmath>
#include <exception>
#include <string>

#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/Time.h"

namespace engine {

using ParamType = AnimatorControllerParameterType;

// ---- controller and parameters ----------------------------------------------------------

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
  controller_ = std::move(controller);
  values_.clear();
  behaviours_.clear();
  current_.reset();
  pendingPlay_.reset();
  time_ = 0;
  if (!controller_) return;
  for (auto& p : controller_->parameters()) values_.push_back({p.defaultValue});
  for (auto& state : controller_->states()) {
    auto& list = behaviours_.emplace_back();
    for (auto& type : state.behaviours) {
      if (auto b = StateMachineBehaviourRegistry::Instance().Create(type))
        list.push_back(std::move(b));
      else
        Debug::LogError("Animator controller '" + controller_->name() + "', state '" + state.name +
                            "': no state-machine behaviour type '" + type + "'",
                        this);
    }
  }
}

const AnimatorControllerParameter* Animator::Param(std::string_view name, ParamType type, const char* call) const {
  if (!controller_) return nullptr;
  auto index = controller_->FindParameter(name);
  if (!index) {
    Debug::LogWarning(std::string("Animator.") + call + ": parameter '" + std::string(name) + "' does not exist.", this);
    return nullptr;
  }
  const auto& p = controller_->parameters()[*index];
  if (p.type != type) {
    Debug::LogWarning(std::string("Animator.") + call + ": parameter '" + std::string(name) + "' is of another type.",
                      this);
    return nullptr;
  }
  return &p;
}

namespace {
size_t IndexOf(const AnimatorController& c, const AnimatorControllerParameter* p) {
  return static_cast<size_t>(p - c.parameters().data());
}
}  // namespace

void Animator::SetFloat(std::string_view name, float value) {
  if (auto* p = Param(name, ParamType::Float, "SetFloat")) values_[IndexOf(*controller_, p)].number = value;
}
float Animator::GetFloat(std::string_view name) const {
  auto* p = Param(name, ParamType::Float, "GetFloat");
  return p ? static_cast<float>(values_[IndexOf(*controller_, p)].number) : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (auto* p = Param(name, ParamType::Int, "SetInteger")) values_[IndexOf(*controller_, p)].number = value;
}
int Animator::GetInteger(std::string_view name) const {
  auto* p = Param(name, ParamType::Int, "GetInteger");
  return p ? static_cast<int>(values_[IndexOf(*controller_, p)].number) : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (auto* p = Param(name, ParamType::Bool, "SetBool")) values_[IndexOf(*controller_, p)].number = value ? 1 : 0;
}
bool Animator::GetBool(std::string_view name) const {
  auto* p = Param(name, ParamType::Bool, "GetBool");
  return p && values_[IndexOf(*controller_, p)].number != 0;
}
void Animator::SetTrigger(std::string_view name) {
  if (auto* p = Param(name, ParamType::Trigger, "SetTrigger")) values_[IndexOf(*controller_, p)].number = 1;
}
void Animator::ResetTrigger(std::string_view name) {
  if (auto* p = Param(name, ParamType::Trigger, "ResetTrigger")) values_[IndexOf(*controller_, p)].number = 0;
}

// ---- states -----------------------------------------------------------------------------

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  auto state = controller_ ? controller_->FindState(stateName) : std::nullopt;
  if (!state || (layer != -1 && layer != 0)) {
    Debug::LogWarning("Animator.Play: state '" + std::string(stateName) + "' could not be found.", this);
    return;
  }
  pendingPlay_ = {*state, normalizedTime};
}

bool Animator::HasState(std::string_view stateName) const {
  return controller_ && controller_->FindState(stateName).has_value();
}

AnimatorStateInfo Animator::Info(size_t state, double time) const {
  const auto& s = controller_->states()[state];
  AnimatorStateInfo info;
  info.name = s.name;
  info.length = s.length;
  info.speed = s.speed;
  info.loop = s.loop;
  info.normalizedTime = s.length > 0 ? static_cast<float>(time / s.length) : 1.0f;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layerIndex) const {
  if (layerIndex != 0) {
    Debug::LogError("Animator.GetCurrentAnimatorStateInfo: invalid layer index " + std::to_string(layerIndex), this);
    return {};
  }
  if (!controller_) return {};
  return current_ ? Info(*current_, time_) : Info(controller_->defaultState(), 0);
}

bool Animator::AddStateBehaviour(std::string_view stateName, std::shared_ptr<StateMachineBehaviour> behaviour) {
  auto state = controller_ ? controller_->FindState(stateName) : std::nullopt;
  if (!state || !behaviour) return false;
  behaviours_[*state].push_back(std::move(behaviour));
  return true;
}

// ---- the state machine ------------------------------------------------------------------

template <class F>
bool Animator::Notify(size_t state, F&& call) {
  auto self = shared_from_this();  // a behaviour may destroy the animator's object
  auto controller = controller_;   // or give it another controller
  auto list = behaviours_[state];  // or add behaviours
  for (auto& b : list) {
    try {
      call(*b);
    } catch (const std::exception& e) {
      ReportMessageException(e, this);
    }
    if (IsDestroyed() || controller_ != controller) return false;
  }
  return true;
}

void Animator::Enter(size_t state, double time) {
  current_ = state;
  time_ = time;
  AnimatorStateInfo info = Info(state, time);
  Notify(state, [&](StateMachineBehaviour& b) { b.OnStateEnter(*this, info, 0); });
}


bool Animator::Holds(const AnimatorTransition& t) const {
  if (t.exitTime && Info(*current_, time_).normalizedTime < *t.exitTime) return false;
  for (const auto& c : t.conditions) {
    double v = values_[c.parameter].number;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
      case AnimatorConditionMode::Less: ok = v < c.threshold; break;
      case AnimatorConditionMode::Equals: ok = v == c.threshold; break;
      case AnimatorConditionMode::NotEquals: ok = v != c.threshold; break;
      case AnimatorConditionMode::If: ok = v != 0; break;
      case AnimatorConditionMode::IfNot: ok = v == 0; break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::Advance(float deltaTime) {
  if (!controller_) return;
  auto self = shared_from_this();
  if (pendingPlay_) {
    auto [state, normalized] = *pendingPlay_;
    pendingPlay_.reset();
    if (current_) {
      AnimatorStateInfo info = Info(*current_, time_);
      size_t old = *current_;
      if (!Notify(old, [&](StateMachineBehaviour& b) { b.OnStateExit(*this, info, 0); })) return;
    }
    Enter(state, static_cast<double>(normalized) * controller_->states()[state].length);
    return;
  }
  if (!current_) {
    Enter(controller_->defaultState(), 0);
    return;
  }
  time_ += static_cast<double>(deltaTime) * speed * controller_->states()[*current_].speed;

  const AnimatorTransition* fire = nullptr;
  for (int pass = 0; pass < 2 && !fire; ++pass)
    for (const auto& t : controller_->transitions()) {
      bool any = !t.from;
      if (pass == 0 ? !any : (any || *t.from != *current_)) continue;
      if (any && t.to == *current_ && !t.canTransitionToSelf) continue;
      if (Holds(t)) {
        fire = &t;
        break;
      }
    }
  if (!fire) {
    AnimatorStateInfo info = Info(*current_, time_);
    Notify(*current_, [&](StateMachineBehaviour& b) { b.OnStateUpdate(*this, info, 0); });
    return;
  }
  for (const auto& c : fire->conditions)
    if (controller_->parameters()[c.parameter].type == ParamType::Trigger) values_[c.parameter].number = 0;
  size_t next = fire->to;
  AnimatorStateInfo info = Info(*current_, time_);
  if (!Notify(*current_, [&](StateMachineBehaviour& b) { b.OnStateExit(*this, info, 0); })) return;
  Enter(next, 0);
}

void Animator::Update() { Advance(static_cast<float>(Time::deltaTime())); }

}  // namespace engine
