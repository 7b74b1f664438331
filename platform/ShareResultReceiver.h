#pragma once
// The engine object the share sheet's results are sent to ("FirebasePlugin", message
// "OnInvite"): a component kept across scene loads that hands each result document (JSON text,
// unchanged) to the scripts' callback, keeping the ones that arrive before a callback is set.
// Main thread only.
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "platform/TextResultRelay.h"
#include "platform/ios/ShareUtil.h"

namespace platform {

class ShareResultReceiver : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "ShareResultReceiver";
  std::string_view TypeName() const override { return kTypeName; }
  static constexpr std::string_view ObjectName = ShareUtil::kReceiverObject;
  static constexpr std::string_view MethodName = ShareUtil::kReceiverMethod;

  ShareResultReceiver();
  void Awake() override;
  void OnDestroy() override;

  // The live receiver, made on its own object when there is none.
  static engine::Ref<ShareResultReceiver> EnsureInstance();
  static engine::Ref<ShareResultReceiver> Instance();
  // Sets the callback of the (ensured) receiver.
  static void SetResultCallback(TextResultRelay::Callback callback);

  void SetCallback(TextResultRelay::Callback callback) { relay_.SetCallback(std::move(callback)); }
  void OnInvite(std::string text) { relay_.Deliver(std::move(text)); }
  size_t keptResults() const { return relay_.kept(); }

 private:
  TextResultRelay relay_;
};

}  // namespace platform
