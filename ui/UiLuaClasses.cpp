#include "ui/UiLuaClasses.h"

namespace ui {

void RegisterUiClasses(lua_State* L) {
  RegisterArabicTextShaper(L);
  RegisterGameAudio(L);
  RegisterSoundTrigger(L);
  RegisterPlatformFacade(L);
  RegisterLoadingPanel(L);
  RegisterLocalizedContentBinder(L);
  RegisterSortingOrderSetter(L);
  RegisterSpineAnimationPlayer(L);
  RegisterCameraSnapshot(L);
  RegisterScreenshotSaver(L);
  RegisterTableView(L);
  RegisterLuaTableViewSource(L);
  RegisterGrayToggle(L);
}

}  // namespace ui
