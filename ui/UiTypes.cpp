#include "ui/UiTypes.h"

#include "engine/TypeRegistry.h"
#include "ui/StartupScreen.h"

namespace ui {

void RegisterUiComponentTypes() { engine::TypeRegistry::Instance().Register<StartupScreen>("StartupScreen"); }

}  // namespace ui
