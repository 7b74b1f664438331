// DragAxisController and PageSnapScroller by name, with their prefab fields.
#include "engine/SerializedField.h"
#include "engine/TypeRegistry.h"
#include "ui/UiTypes.h"
#include "ui/paging/DragAxisController.h"

namespace ui {

void RegisterPagingTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  const std::string controller(DragAxisController::kTypeName), scroller(PageSnapScroller::kTypeName);
  registry.Register<DragAxisController>(controller);
  registry.Register<PageSnapScroller>(scroller);
  engine::AddFields(registry, controller, DragAxisController::Fields());
  engine::AddFields(registry, scroller, PageSnapScroller::Fields());
}

}  // namespace ui
