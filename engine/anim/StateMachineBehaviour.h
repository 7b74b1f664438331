#pragma once
// State-machine behaviours: code attached to an animator state that the Animator tells when the
// state is entered, on each later frame while it lasts, and when it is left. Each Animator makes
// its own instances. Controllers name them by registered type name; host code registers its
// types once at start (a name nobody registered is one error line when an animator loads the
// controller). AnimatorStateInfo is what the callbacks and GetCurrentAnimatorStateInfo see.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Animator;

struct AnimatorStateInfo {
  std::string name;
  float normalizedTime = 0;  // loops played (1 = one loop); goes past 1 for a state that stays
  float length = 0;          // seconds of one loop
  float speed = 1;
  bool loop = false;
  // The state's name, or its path in the layer ("Base Layer.Idle").
  bool IsName(std::string_view n) const;
};

class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex);
  virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex);
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex);
};

class StateMachineBehaviourRegistry {
 public:
  using Factory = std::function<std::shared_ptr<StateMachineBehaviour>()>;
  static StateMachineBehaviourRegistry& Instance();
  template <class T>
  void Register(std::string name) {
    factories_.insert_or_assign(std::move(name), [] { return std::shared_ptr<StateMachineBehaviour>(std::make_shared<T>()); });
  }
  // A new instance, or null for a name nobody registered.
  std::shared_ptr<StateMachineBehaviour> Create(std::string_view name) const;

 private:
  StateMachineBehaviourRegistry() = default;
  std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace engine
