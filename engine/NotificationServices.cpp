#include "engine/NotificationServices.h"

#include <mutex>

namespace engine {

namespace {
std::mutex g_mutex;
std::optional<std::string>& Token() {
  static std::optional<std::string> token;
  return token;
}
}  // namespace

std::optional<std::string> NotificationServices::deviceToken() {
  std::lock_guard lock(g_mutex);
  return Token();
}

void NotificationServices::SetDeviceToken(std::optional<std::string> token) {
  std::lock_guard lock(g_mutex);
  Token() = std::move(token);
}

}  // namespace engine
