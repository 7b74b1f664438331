#include "core/utility/HostHooks.h"

#include "core/settings/CoreSettings.h"
#include "engine/Debug.h"

namespace core {

std::string HookBase::EmptyLine() const {
  return std::string(settings::kHookEmptyPrefix) + std::string(name_) + std::string(settings::kHookEmptyMiddle) +
         std::string(withoutIt_);
}

void HookBase::WarnEmpty() const {
  if (!warned_.exchange(true)) engine::Debug::LogWarning(EmptyLine());
}

void HostHooks::ResetAll() {
  bundleManager.Reset();
  prefabLoader.Reset();
  loadingPanel.Reset();
  contentLoader.Reset();
  httpMessageClient.Reset();
  connectionHub.Reset();
  gameAudio.Reset();
  textShaper.Reset();
  subsystemClasses.Reset();
  deviceServices.Reset();
}

}  // namespace core
