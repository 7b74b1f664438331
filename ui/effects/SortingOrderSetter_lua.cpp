// SortingOrderSetter for scripts: setter.Order and setter.IsUI (read and write),
// setter:Apply() and setter:SetOrder(order).
#include "luakit/Binder.h"
#include "luakit/bind/FieldBindings.h"
#include "luakit/ScriptState.h"
#include "ui/effects/EffectsLuaClasses.h"
#include "ui/effects/SortingOrderSetter.h"

namespace ui {

void RegisterSortingOrderSetter(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  luakit::bind::BindFields(luakit::Class<SortingOrderSetter>(state, "SortingOrderSetter").Base<engine::Behaviour>(),
                           SortingOrderSetter::Fields())
      .Method("Apply", &SortingOrderSetter::Apply)
      .Method("SetOrder", &SortingOrderSetter::SetOrder);
}

}  // namespace ui
