#include "core/script/LuaEventForwarder.h"

#include "core/settings/CoreSettings.h"
#include "engine/GameObject.h"

namespace core {

using namespace settings;

LuaComponent& LuaEventForwarder::Component() {
  if (!component_)
    if (auto go = gameObject()) component_ = go->GetComponent<LuaComponent>();
  if (auto* c = component_.get()) return *c;
  throw MissingLuaComponentError(std::string(kLuaComponentMissing) + name() + " (" + std::string(TypeName()) + ")");
}

const luakit::ScriptTableRef& LuaEventForwarder::Table() {
  if (!table_.IsAlive()) table_ = Component().GetTable();
  return table_;
}

void LuaEventForwarder::CallLua(std::string_view name) { Component().CallLua(name); }

std::optional<luakit::ScriptValues> LuaEventForwarder::CallLuaArgs(std::string_view name,
                                                                   const luakit::ScriptValues& args) {
  return Component().CallLuaArgs(name, args);
}

luakit::ScriptFunctionRef LuaEventForwarder::FindFunction(std::string_view name) {
  return Component().FindFunction(name);
}

void LuaEventForwarder::Forward(std::string_view name, engine::PointerEventData& eventData) {
  // The event system hands out shared data; a caller's own object goes to the script as a copy.
  auto shared = eventData.weak_from_this().lock();
  if (!shared) shared = std::make_shared<engine::PointerEventData>(eventData);
  CallLuaArgs(name, {luakit::ScriptValue::FromObject(std::move(shared))});
}

// --- application ---------------------------------------------------------------------------

void LuaApplicationHandler::OnApplicationPause(bool paused) { CallLuaArgs(kLuaOnApplicationPause, {paused}); }
void LuaApplicationHandler::OnApplicationFocus(bool focused) { CallLuaArgs(kLuaOnApplicationFocus, {focused}); }
void LuaApplicationHandler::OnApplicationQuit() { CallLua(kLuaOnApplicationQuit); }

// --- drag, drop and pointer --------------------------------------------------------------

void LuaDragHandler::OnInitializePotentialDrag(engine::PointerEventData& e) { Forward("OnInitializePotentialDrag", e); }
void LuaDragHandler::OnBeginDrag(engine::PointerEventData& e) { Forward("OnBeginDrag", e); }
void LuaDragHandler::OnDrag(engine::PointerEventData& e) { Forward("OnDrag", e); }
void LuaDragHandler::OnEndDrag(engine::PointerEventData& e) { Forward("OnEndDrag", e); }

void LuaDropHandler::OnDrop(engine::PointerEventData& e) { Forward("OnDrop", e); }
void LuaDropHandler::OnPointerEnter(engine::PointerEventData& e) { Forward("OnPointerEnter", e); }
void LuaDropHandler::OnPointerExit(engine::PointerEventData& e) { Forward("OnPointerExit", e); }

void LuaPointerHandler::OnPointerEnter(engine::PointerEventData& e) { Forward("OnPointerEnter", e); }
void LuaPointerHandler::OnPointerExit(engine::PointerEventData& e) { Forward("OnPointerExit", e); }
void LuaPointerHandler::OnPointerDown(engine::PointerEventData& e) { Forward("OnPointerDown", e); }
void LuaPointerHandler::OnPointerUp(engine::PointerEventData& e) { Forward("OnPointerUp", e); }
void LuaPointerHandler::OnPointerClick(engine::PointerEventData& e) { Forward("OnPointerClick", e); }

// --- update ------------------------------------------------------------------------------

void LuaUpdateHandler::Start() {
  Table();
  FrameFunction = FindFunction(kLuaUpdate);
  SecondFunction = FindFunction(kLuaLateUpdate);
  // Looked up once: a function missing now stays missing, so the frames need not call in.
  uint8_t unused = 0;
  if (!FrameFunction.IsAlive()) unused |= kUpdateMessage;
  if (!SecondFunction.IsAlive()) unused |= kLateUpdateMessage;
  if (unused) SkipFrameMessages(unused);
}

void LuaUpdateHandler::CallWithTable(const luakit::ScriptFunctionRef& f) {
  // A table released with its component would reach the function as a nil self. A function
  // that is not alive is not called (CallInto checks).
  if (keptTable().IsAlive()) f.CallInto(keptTable(), {}, {});  // every frame: no copies, no vectors
}

void LuaUpdateHandler::Update() { CallWithTable(FrameFunction); }
void LuaUpdateHandler::LateUpdate() { CallWithTable(SecondFunction); }

void LuaUpdateHandler::OnDestroy() {
  if (FrameFunction.IsAlive()) FrameFunction.Dispose();
  if (SecondFunction.IsAlive()) SecondFunction.Dispose();
  FrameFunction = {};
  SecondFunction = {};
}

}  // namespace core
