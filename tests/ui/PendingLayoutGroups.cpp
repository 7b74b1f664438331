// Until the layout groups' placing step is in the engine library, the tests link this weak
// stand-in (it places nothing); the library's own definition, once there, takes precedence.
// Delete this file when engine/ui has VerticalLayoutGroup::SetLayout.
#include "engine/ui/LayoutGroup.h"

namespace engine {

__attribute__((weak)) void VerticalLayoutGroup::SetLayout() {}
__attribute__((weak)) void HorizontalLayoutGroup::SetLayout() {}

}  // namespace engine
