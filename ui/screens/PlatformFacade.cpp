#include "ui/screens/PlatformFacade.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "ui/settings/UiSettings.h"

namespace ui {

void PlatformFacade::OpenUrl(std::string_view text) {
  engine::Application::OpenURL(std::string(settings::kFacadeUrlPrefix) + std::string(text));
}

void PlatformFacade::LogOnly(std::string_view, std::string_view) { engine::Debug::Log(settings::kFacadeLogOnlyLine); }

std::string PlatformFacade::FixedText(std::string_view) { return std::string(settings::kFacadeFixedText); }

}  // namespace ui
