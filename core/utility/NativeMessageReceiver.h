#pragma once
// The component on the persistent object that native code sends its results to: each of its
// three messages hands the text to NativeMessageRouter::Instance().
#include <string_view>

#include "engine/Behaviour.h"

namespace core {

class NativeMessageReceiver : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "NativeMessageReceiver";
  std::string_view TypeName() const override { return kTypeName; }

  NativeMessageReceiver();
  // Keeps the object across scene loads.
  void Awake() override;

  void ReceiveA(std::string_view text);
  void ReceiveB(std::string_view text);
  void ReceiveC(std::string_view text);
};

}  // namespace core
