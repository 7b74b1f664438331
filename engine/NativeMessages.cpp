#include "engine/NativeMessages.h"

#include <mutex>
#include <utility>

namespace engine {

namespace {
std::mutex g_mutex;
std::vector<NativeMessage>& Queue() {
  static std::vector<NativeMessage> queue;
  return queue;
}
}  // namespace

void EngineSendMessage(std::string_view objectName, std::string_view method, std::string_view text) {
  std::lock_guard lock(g_mutex);
  Queue().push_back({std::string(objectName), std::string(method), std::string(text)});
}

std::vector<NativeMessage> TakeNativeMessages() {
  std::lock_guard lock(g_mutex);
  return std::exchange(Queue(), {});
}

}  // namespace engine
