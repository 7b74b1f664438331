#pragma once
// The engine's native-to-script call: queue a text for a method on a named game object. Safe
// from any thread; the current player delivers queued messages on the main thread at the start
// of its next frame, to every component of the first active object with that name.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

void EngineSendMessage(std::string_view objectName, std::string_view method, std::string_view text);

struct NativeMessage {
  std::string objectName, method, text;
};
// Takes every queued message, oldest first (the player's side of the queue).
std::vector<NativeMessage> TakeNativeMessages();

}  // namespace engine
