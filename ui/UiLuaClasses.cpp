#include "ui/UiLuaClasses.h"

namespace ui {

void RegisterUiClasses(lua_State* L) {
  RegisterArabicTextShaper(L);
  RegisterGameAudio(L);
  RegisterSoundTrigger(L);
  RegisterCameraSnapshot(L);
  RegisterScreenshotSaver(L);
}

}  // namespace ui
