#pragma once
// Engine coroutines as C++20 coroutines. A routine is started on a behaviour and resumed by the
// player at the phase its current wait asks for:
//   co_await NextFrame{};             after the next frame's Update
//   co_await WaitForSeconds{1.5};     after Update, once game time has advanced that far
//   co_await WaitForEndOfFrame{};     at the end of the current frame
//   co_await WaitForFixedUpdate{};    after the next FixedUpdate
//   co_await WaitFor{operation};      after Update, once the asynchronous operation is done
//   co_await WaitUntil{predicate};    after Update, once the predicate holds
//   co_await Nested();                runs the nested routine to its end first
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/AsyncOperation.h"

namespace engine {

enum class WaitKind { None, NextFrame, Seconds, EndOfFrame, FixedUpdate, Async, Until, Nested };

namespace coro_detail {
// The scheduler's clock, read when a routine suspends.
long long FrameCount();
long long PhaseTick();
double GameTime();
}  // namespace coro_detail

class Coroutine;

struct CoroutinePromise {
  WaitKind wait = WaitKind::None;
  double until = 0;
  long long frame = 0;  // frame and phase tick at suspension
  long long tick = 0;
  std::shared_ptr<AsyncOperation> op;
  std::function<bool()> predicate;
  std::coroutine_handle<CoroutinePromise> child;
  std::exception_ptr error;       // escaped this routine
  std::exception_ptr childError;  // escaped the nested routine; rethrown at the co_await

  Coroutine get_return_object();
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }
  void Suspend(WaitKind kind) {
    wait = kind;
    frame = coro_detail::FrameCount();
    tick = coro_detail::PhaseTick();
  }
  ~CoroutinePromise() {
    if (child) child.destroy();
  }
};

using CoroutineFrame = std::coroutine_handle<CoroutinePromise>;

// The routine object a coroutine function returns; start it with Behaviour::StartCoroutine
// or co_await it from another routine.
class Coroutine {
 public:
  using promise_type = CoroutinePromise;
  Coroutine() = default;
  explicit Coroutine(CoroutineFrame h) : h_(h) {}
  Coroutine(Coroutine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Coroutine& operator=(Coroutine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Coroutine() {
    if (h_) h_.destroy();
  }
  CoroutineFrame Release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

  // Awaiting a routine nests it: the scheduler runs it first, then resumes the caller.
  bool await_ready() const noexcept { return !h_; }
  void await_suspend(CoroutineFrame parent) noexcept {
    parent_ = &parent.promise();
    parent.promise().child = Release();
    parent.promise().Suspend(WaitKind::Nested);
  }
  void await_resume() {
    if (parent_ && parent_->childError) std::rethrow_exception(std::exchange(parent_->childError, {}));
  }

 private:
  CoroutineFrame h_;
  CoroutinePromise* parent_ = nullptr;
};

inline Coroutine CoroutinePromise::get_return_object() { return Coroutine(CoroutineFrame::from_promise(*this)); }

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(CoroutineFrame h) const noexcept { h.promise().Suspend(WaitKind::NextFrame); }
  void await_resume() const noexcept {}
};
// The awaiters have constructors on purpose: g++ 12 destroys an aggregate temporary inside a
// co_await expression twice.
struct WaitForSeconds {
  explicit WaitForSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(CoroutineFrame h) const noexcept {
    h.promise().Suspend(WaitKind::Seconds);
    h.promise().until = coro_detail::GameTime() + seconds;
  }
  void await_resume() const noexcept {}
};
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(CoroutineFrame h) const noexcept { h.promise().Suspend(WaitKind::EndOfFrame); }
  void await_resume() const noexcept {}
};
struct WaitForFixedUpdate {
  bool await_ready() const noexcept { return false; }
  void await_suspend(CoroutineFrame h) const noexcept { h.promise().Suspend(WaitKind::FixedUpdate); }
  void await_resume() const noexcept {}
};
struct WaitFor {
  explicit WaitFor(std::shared_ptr<AsyncOperation> operation) : op(std::move(operation)) {}
  std::shared_ptr<AsyncOperation> op;
  bool await_ready() const noexcept { return !op || op->isDone(); }
  void await_suspend(CoroutineFrame h) const noexcept {
    h.promise().Suspend(WaitKind::Async);
    h.promise().op = op;
  }
  void await_resume() const noexcept {}
};
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(CoroutineFrame h) const {
    h.promise().Suspend(WaitKind::Until);
    h.promise().predicate = predicate;
  }
  void await_resume() const noexcept {}
};

// Names a running routine for StopCoroutine; 0 is no routine.
struct CoroutineHandle {
  int id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const CoroutineHandle&) const = default;
};

}  // namespace engine
