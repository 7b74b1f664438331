#pragma once
// The engine's remote-notification state: the device token the system gave the application for
// push notifications, as bytes, once it is known (tests and the host set it). Safe from any thread.
#include <optional>
#include <string>

namespace engine {

class NotificationServices {
 public:
  static std::optional<std::string> deviceToken();
  static void SetDeviceToken(std::optional<std::string> token);
};

}  // namespace engine
