#pragma once
// Matches results that native code sends back as JSON texts with the requests waiting for them.
// A request registers under its id before the native side can answer; the first message with that
// id answers it (its callback gets the result JSON, or the error is logged) and forgets it.
// Main thread only, like the engine's message delivery.
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace core {

// A native message that cannot be routed: not a JSON object, or an id, code or error member of
// the wrong form.
class NativeMessageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PendingNativeRequest {
 public:
  using ResultCallback = std::function<void(const std::string& resultJson)>;
  // Takes the next process-unique id: 1 for the first request.
  explicit PendingNativeRequest(ResultCallback callback);

  std::int32_t Id() const noexcept { return id_; }
  void Callback(const std::string& resultJson) const {
    if (callback_) callback_(resultJson);
  }

 private:
  std::int32_t id_;
  ResultCallback callback_;
};

class NativeMessageRouter {
 public:
  NativeMessageRouter() = default;
  NativeMessageRouter(const NativeMessageRouter&) = delete;
  NativeMessageRouter& operator=(const NativeMessageRouter&) = delete;

  static NativeMessageRouter& Instance();

  // Registers the request under its id.
  void Add(PendingNativeRequest request);
  const std::map<std::int32_t, PendingNativeRequest>& Pending() const noexcept { return pending_; }

  // Routes one result message. Throws JsonParseError, JsonKeyError (no id member) or
  // NativeMessageError, leaving the registry unchanged; an unknown id is logged and ignored.
  void Route(std::string_view text);

 private:
  std::map<std::int32_t, PendingNativeRequest> pending_;
};

}  // namespace core
