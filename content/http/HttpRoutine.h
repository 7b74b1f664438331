#pragma once
// A GET or form routine of the HTTP message client handed to scripts before it runs
// (GetTextRoutine, PostFormRoutine): the script starts it once, on the coroutine host or on a
// behaviour of its choice.
#include <stdexcept>

#include "engine/Behaviour.h"
#include "engine/Coroutine.h"

namespace content {

// Start of a routine that was started already; Start without a coroutine host to run on.
class HttpRoutineError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class HttpRoutine {
 public:
  explicit HttpRoutine(engine::Coroutine routine) : routine_(std::move(routine)) {}
  // Throws HttpRoutineError the second time.
  engine::CoroutineHandle Start(engine::Behaviour& owner);
  // On CoroutineHost.Instance; throws HttpRoutineError when there is none.
  engine::CoroutineHandle Start();
  bool IsStarted() const { return !routine_; }

 private:
  engine::Coroutine routine_;
};

}  // namespace content
