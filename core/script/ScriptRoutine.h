#pragma once
// An engine routine handed to scripts before it runs (GameUtility.HttpGetRoutine): the script
// starts it once, on a behaviour of its choice or on the coroutine host.
#include <stdexcept>

#include "engine/Behaviour.h"
#include "engine/Coroutine.h"

namespace core {

// Start on a routine that was started already.
class RoutineStartedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ScriptRoutine {
 public:
  explicit ScriptRoutine(engine::Coroutine routine) : routine_(std::move(routine)) {}

  // Runs the routine on the behaviour; throws RoutineStartedError the second time.
  engine::CoroutineHandle Start(engine::Behaviour& owner);
  bool IsStarted() const { return !routine_; }

 private:
  engine::Coroutine routine_;
};

}  // namespace core
