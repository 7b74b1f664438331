/*
 * Keeps one process-wide set of limits behind a mutex and hands out copies, so later replacements
 * leave those copies alone.
 */
#include "engine/web/WebLimits.h"

#include <mutex>
#include <utility>

namespace engine {

namespace {
std::mutex& LimitsMutex() {
  static std::mutex m;
  return m;
}
WebLimits& Limits() {
  static WebLimits limits;
  return limits;
}
}  // namespace

WebLimits CurrentWebLimits() {
  std::lock_guard lock(LimitsMutex());
  return Limits();
}

ScopedWebLimits::ScopedWebLimits(const WebLimits& limits) {
  std::lock_guard lock(LimitsMutex());
  // Nested scopes must end in reverse order to restore correctly.
  earlier_ = std::exchange(Limits(), limits);
}

ScopedWebLimits::~ScopedWebLimits() {
  std::lock_guard lock(LimitsMutex());
  Limits() = earlier_;
}

}  // namespace engine
