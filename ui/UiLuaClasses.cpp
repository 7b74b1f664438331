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
  RegisterGrayToggle(L);
}

}  // namespace ui
