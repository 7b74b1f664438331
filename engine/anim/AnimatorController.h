#pragma once
// An animator controller: the state machine an Animator runs, read from our own JSON format
// (files ending in ".controller", from the resources or a bundle like any asset):
//   {"parameters": [{"name": "Speed", "type": "float", "default": 0.5},
//                   {"name": "Win", "type": "trigger"}],        types: float, int, bool, trigger
//    "defaultState": "Idle",                                    (the first state when left out)
//    "states": [{"name": "Idle", "length": 1.0, "loop": true, "speed": 1,
//                "behaviours": ["AnimatorLuaBridge"]}],         length in seconds (default 1)
//    "transitions": [{"from": "Idle", "to": "Spin", "exitTime": 1.0,
//                     "conditions": [{"parameter": "Speed", "mode": "greater", "threshold": 0.1}]}]}
// A transition goes from a state ("from": "*" for any state) to another when every condition
// holds and, with an exit time, once the state's normalized time has reached it; it needs
// conditions, an exit time or both. Condition modes: greater, less (float and int), equals,
// notEquals (int and float), true, false (bool and trigger), trigger (trigger).
// The controller only describes; each Animator keeps its own parameter values and state.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

// The controller text is not JSON or not the format above (a missing or repeated name, an
// unknown type, mode, state or parameter, a condition that does not suit its parameter).
class AnimatorControllerFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

enum class AnimatorConditionMode { Greater, Less, Equals, NotEquals, If, IfNot };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  double defaultValue = 0;  // a bool or trigger default is 0 or 1
};

struct AnimatorCondition {
  size_t parameter = 0;  // index into the parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  double threshold = 0;
};

struct AnimatorStateDescription {
  std::string name;
  float length = 1;  // seconds of one loop
  float speed = 1;
  bool loop = false;
  std::vector<std::string> behaviours;  // registered state-machine behaviour type names
};

struct AnimatorTransition {
  std::optional<size_t> from;  // none: from any state
  size_t to = 0;
  std::vector<AnimatorCondition> conditions;
  std::optional<float> exitTime;  // normalized time
  bool canTransitionToSelf = false;  // for any-state transitions
};

class AnimatorController : public Object {
 public:
  static constexpr std::string_view kTypeName = "AnimatorController";
  static constexpr std::string_view kFileExtension = ".controller";
  static constexpr std::string_view kAnyState = "*";
  std::string_view TypeName() const override { return kTypeName; }

  // Throws AnimatorControllerFormatError.
  static std::shared_ptr<AnimatorController> Parse(std::string_view json, std::string name);

  const std::vector<AnimatorControllerParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorStateDescription>& states() const { return states_; }
  const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
  size_t defaultState() const { return defaultState_; }
  std::optional<size_t> FindState(std::string_view name) const;
  std::optional<size_t> FindParameter(std::string_view name) const;

  explicit AnimatorController(std::string name) : Object(std::move(name)) {}

 private:
  std::vector<AnimatorControllerParameter> parameters_;
  std::vector<AnimatorStateDescription> states_;
  std::vector<AnimatorTransition> transitions_;
  size_t defaultState_ = 0;
};

}  // namespace engine
