#include "core/settings/BuildFlags.h"

#include "core/settings/CoreSettings.h"
#include "engine/Application.h"

namespace core {

bool BuildFlags::ResourcesMode = false;
std::string BuildFlags::ExtraText1;
int32_t BuildFlags::ExtraNumber = 0;
std::string BuildFlags::ExtraText2;

std::string BuildFlags::ClientTag() { return std::string(settings::kClientTag); }

std::string BuildFlags::DataFolderPath() {
  return engine::Application::dataPath() + std::string(settings::kDataFolderSuffix);
}

bool BuildFlags::IsEditor() {
  auto p = engine::Application::platform();
  return p == engine::RuntimePlatform::OSXEditor || p == engine::RuntimePlatform::WindowsEditor;
}

}  // namespace core
