#include "core/utility/NativeMessageReceiver.h"

#include <string>
#include <variant>

#include "core/settings/CoreSettings.h"
#include "core/utility/NativeMessageRouter.h"
#include "engine/GameObject.h"

namespace core {

namespace {
const std::string& TextOf(const engine::MessageArg& arg) {
  if (const auto* s = std::get_if<std::string>(&arg)) return *s;
  throw NativeMessageError("a native message must carry a text");
}
}  // namespace

NativeMessageReceiver::NativeMessageReceiver() {
  RegisterMessage(std::string(settings::kNativeReceiveA),
                  [this](const engine::MessageArg& a) { ReceiveA(TextOf(a)); });
  RegisterMessage(std::string(settings::kNativeReceiveB),
                  [this](const engine::MessageArg& a) { ReceiveB(TextOf(a)); });
  RegisterMessage(std::string(settings::kNativeReceiveC),
                  [this](const engine::MessageArg& a) { ReceiveC(TextOf(a)); });
}

void NativeMessageReceiver::Awake() { engine::Object::DontDestroyOnLoad(gameObject().get()); }

void NativeMessageReceiver::ReceiveA(std::string_view text) {
  NativeMessageRouter::Instance().Route(text);
}
void NativeMessageReceiver::ReceiveB(std::string_view text) {
  NativeMessageRouter::Instance().Route(text);
}
void NativeMessageReceiver::ReceiveC(std::string_view text) {
  NativeMessageRouter::Instance().Route(text);
}

}  // namespace core
