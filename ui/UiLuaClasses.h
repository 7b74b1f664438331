#pragma once
// The presentation subsystem's classes for scripts.
struct lua_State;

namespace ui {

void RegisterUiClasses(lua_State* L);

void RegisterArabicTextShaper(lua_State* L);
void RegisterGameAudio(lua_State* L);
void RegisterSoundTrigger(lua_State* L);
void RegisterPlatformFacade(lua_State* L);
void RegisterLoadingPanel(lua_State* L);
void RegisterLocalizedContentBinder(lua_State* L);
void RegisterSortingOrderSetter(lua_State* L);
void RegisterSpineAnimationPlayer(lua_State* L);
void RegisterCameraSnapshot(lua_State* L);
void RegisterScreenshotSaver(lua_State* L);
void RegisterTableView(lua_State* L);
void RegisterLuaTableViewSource(lua_State* L);
void RegisterGrayToggle(lua_State* L);

}  // namespace ui
