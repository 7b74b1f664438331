#include "ui/UiLuaClasses.h"

namespace ui {

void RegisterUiClasses(lua_State* L) { RegisterArabicTextShaper(L); }

}  // namespace ui
