#pragma once
// Limits every web request of the host obeys, whoever makes it: how many redirects one request
// follows, when a thread-side transfer counts as stalled, and the most a reply read into memory
// may hold. The values are build settings; tests may replace them for a while (ScopedWebLimits)
// instead of waiting out the real ones.
#include <cstdint>

namespace engine {

// Build settings.
inline constexpr int kWebRedirectLimit = 10;
inline constexpr long kWebStallBytesPerSecond = 1;  // a transfer slower than this...
inline constexpr long kWebStallSeconds = 30;        // ...for this long has stalled and fails
inline constexpr uint64_t kWebReplySizeLimit = uint64_t{64} << 20;

struct WebLimits {
  int redirects = kWebRedirectLimit;
  long stallBytesPerSecond = kWebStallBytesPerSecond;
  long stallSeconds = kWebStallSeconds;
  uint64_t replyBytes = kWebReplySizeLimit;
};

// The limits requests started now obey (any thread).
WebLimits CurrentWebLimits();

// Replaces the limits while it lives (tests); the earlier ones come back when it goes.
class ScopedWebLimits {
 public:
  explicit ScopedWebLimits(const WebLimits& limits);
  ~ScopedWebLimits();
  ScopedWebLimits(const ScopedWebLimits&) = delete;
  ScopedWebLimits& operator=(const ScopedWebLimits&) = delete;

 private:
  WebLimits earlier_;
};

}  // namespace engine
