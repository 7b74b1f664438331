#pragma once
// Frame clocks in whole nanoseconds, so that a manual clock's time is exact (ten frames of
// 0.1 s are exactly 1 s).
#include <chrono>
#include <cstdint>
#include <thread>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t NowNs() = 0;
  // Returns once NowNs() >= deadline.
  virtual void WaitUntilNs(int64_t deadline) = 0;
  virtual bool manual() const = 0;
};

class RealClock : public Clock {
 public:
  int64_t NowNs() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count();
  }
  void WaitUntilNs(int64_t deadline) override {
    int64_t now = NowNs();
    if (deadline > now) std::this_thread::sleep_for(std::chrono::nanoseconds(deadline - now));
  }
  bool manual() const override { return false; }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Time moves only when the player waits for the next frame: frames run as fast as they compute.
class ManualClock : public Clock {
 public:
  int64_t NowNs() override { return now_; }
  void WaitUntilNs(int64_t deadline) override {
    if (deadline > now_) now_ = deadline;
  }
  void Advance(int64_t ns) { now_ += ns; }
  bool manual() const override { return true; }

 private:
  int64_t now_ = 0;
};

}  // namespace engine
