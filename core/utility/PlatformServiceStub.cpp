#include "core/utility/PlatformServiceStub.h"

namespace core {

namespace {
engine::Ref<PlatformServiceStub>& InstanceSlot() {
  static engine::Ref<PlatformServiceStub> instance;
  return instance;
}
}  // namespace

engine::Ref<PlatformServiceStub> PlatformServiceStub::Instance() { return InstanceSlot(); }

void PlatformServiceStub::Awake() { InstanceSlot() = engine::Ref<PlatformServiceStub>::FromRaw(this); }

}  // namespace core
