#pragma once
// Animator: the engine behaviour that runs an animator controller's state machine on one game
// object. It keeps its own parameter values (the controller's defaults to begin with) and its
// current state, and advances in its frame update on game time (Time.deltaTime × speed × the
// state's speed), so a paused game holds it. One layer (0).
//
// Each update: the first one enters the default state (OnStateEnter, time 0); later ones move
// the state's time on, then look for a transition, any-state transitions first, then the
// current state's, each in the controller's order; the first whose conditions all hold (and
// whose exit time, if it has one, has been reached) fires: it uses up the triggers it tested,
// the old state's behaviours get OnStateExit, the new state starts at time 0 and its behaviours
// get OnStateEnter. Without a transition the current state's behaviours get OnStateUpdate. At
// most one transition fires per update. Play(state) goes to a state at the next update.
// A parameter that the controller does not have, or of another type, is one warning line and
// changes nothing (reads give 0 or false).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateMachineBehaviour.h"

namespace engine {

class Animator : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "Animator";
  std::string_view TypeName() const override { return kTypeName; }

  // The controller (null: the animator does nothing). Setting it starts over: the defaults of
  // the parameters, no state until the next update, new behaviour instances.
  const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }
  void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);
  float speed = 1;
  // Serialised: what prefabs set and scripts read and write by these names (the controller is
  // no type scripts hold).
  static constexpr auto Fields() {
    using namespace fields;
    return List(Field("runtimeAnimatorController", &Animator::runtimeAnimatorController,
                      &Animator::SetRuntimeAnimatorController)
                    .PrefabOnly(),
                Field("speed", &Animator::speed));
  }

  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  // Goes to the state at the next update (at that normalized time); an unknown state is one
  // warning line. layer: -1 or 0.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);
  // The current state (the default state, at time 0, before the first update). Only layer 0.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex) const;
  bool HasState(std::string_view stateName) const;

  // A behaviour added from code to a state's list (after the controller's own); false for an
  // unknown state or no controller. Kept until the controller changes.
  bool AddStateBehaviour(std::string_view stateName, std::shared_ptr<StateMachineBehaviour> behaviour);
  // The first behaviour of that type on any state, or null.
  template <class T>
  std::shared_ptr<T> GetBehaviour() const {
    for (auto& list : behaviours_)
      for (auto& b : list)
        if (auto t = std::dynamic_pointer_cast<T>(b)) return t;
    return nullptr;
  }

  // One step of the state machine (what the frame update runs with Time.deltaTime).
  void Advance(float deltaTime);
  void Update() override;

 private:
  struct Value {
    double number = 0;  // float and int values; bools and triggers as 0 or 1
  };
  const AnimatorControllerParameter* Param(std::string_view name, AnimatorControllerParameterType type,
                                           const char* call) const;
  bool Holds(const AnimatorTransition& t) const;
  AnimatorStateInfo Info(size_t state, double time) const;
  void Enter(size_t state, double time);
  // Runs each behaviour of the state; false once the animator was destroyed by one of them.
  template <class F>
  bool Notify(size_t state, F&& call);

  std::shared_ptr<AnimatorController> controller_;
  std::vector<Value> values_;
  std::vector<std::vector<std::shared_ptr<StateMachineBehaviour>>> behaviours_;  // per state
  std::optional<size_t> current_;
  double time_ = 0;  // seconds played in the current state
  std::optional<std::pair<size_t, float>> pendingPlay_;
};

}  // namespace engine
