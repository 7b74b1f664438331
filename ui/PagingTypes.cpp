// DragAxisController and PageSnapScroller by name, with their prefab fields.
#include "engine/SerializedField.h"
#include "engine/TypeRegistry.h"
#include "ui/UiTypes.h"
#include "ui/paging/DragAxisController.h"

namespace ui {

void RegisterPagingTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  using engine::MakeField;
  const std::string controller(DragAxisController::kTypeName), scroller(PageSnapScroller::kTypeName);
  registry.Register<DragAxisController>(controller);
  registry.Register<PageSnapScroller>(scroller);
  registry.AddField(controller, MakeField("PageScroll", &DragAxisController::PageScroll));
  registry.AddField(controller, MakeField("EaseSpeed", &DragAxisController::EaseSpeed));
  registry.AddField(controller, MakeField("PageTarget", &DragAxisController::PageTarget));
  registry.AddField(scroller, MakeField("PageScroll", &PageSnapScroller::PageScroll));
  registry.AddField(scroller, MakeField("EaseSpeed", &PageSnapScroller::EaseSpeed));
  registry.AddField(scroller, MakeField("PageTarget", &PageSnapScroller::PageTarget));
}

}  // namespace ui
