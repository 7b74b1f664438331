#pragma once
// Components that sit next to a LuaComponent and turn engine events into calls of its table's
// functions, with the table as self. An event on an object without a LuaComponent raises
// MissingLuaComponentError in that event (the engine logs it and goes on); a table without the
// function does nothing.
//
//   LuaApplicationHandler  pause -> OnApplicationPause(self, paused)
//                          focus -> OnApplicationFocus(self, focused)
//                          quit  -> OnApplicationQuit(self)
//   LuaDragHandler         OnInitializePotentialDrag, OnBeginDrag, OnDrag, OnEndDrag (self, eventData)
//   LuaDropHandler         OnDrop, OnPointerEnter, OnPointerExit (self, eventData)
//   LuaPointerHandler      OnPointerEnter, OnPointerExit, OnPointerDown, OnPointerUp, OnPointerClick
//   LuaUpdateHandler       Update(self) each frame and LateUpdate(self) after it, looked up once
//                          at Start (functions added to the table later are not seen)
#include <optional>
#include <string_view>

#include "core/script/LuaComponent.h"
#include "engine/Behaviour.h"
#include "engine/EventSystem.h"

namespace core {

class LuaEventForwarder : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "LuaEventForwarder";
  std::string_view TypeName() const override { return kTypeName; }

 protected:
  LuaEventForwarder() = default;

  // Each goes through the kept LuaComponent; without one they throw MissingLuaComponentError.
  void CallLua(std::string_view name);
  std::optional<luakit::ScriptValues> CallLuaArgs(std::string_view name, const luakit::ScriptValues& args);
  luakit::ScriptFunctionRef FindFunction(std::string_view name);
  // The component's table, kept once found (empty while the component has none).
  const luakit::ScriptTableRef& Table();
  // The kept table as it is, without a lookup.
  const luakit::ScriptTableRef& keptTable() const { return table_; }
  // name(self, eventData).
  void Forward(std::string_view name, engine::PointerEventData& eventData);

 private:
  LuaComponent& Component();
  engine::Ref<LuaComponent> component_;
  luakit::ScriptTableRef table_;
};

class LuaApplicationHandler : public LuaEventForwarder {
 public:
  static constexpr std::string_view kTypeName = "LuaApplicationHandler";
  static constexpr std::string_view kMenuPath = "Lua/LuaApplicationHandler";
  std::string_view TypeName() const override { return kTypeName; }

  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;
};

class LuaDragHandler : public LuaEventForwarder,
                       public engine::IInitializePotentialDragHandler,
                       public engine::IBeginDragHandler,
                       public engine::IDragHandler,
                       public engine::IEndDragHandler {
 public:
  static constexpr std::string_view kTypeName = "LuaDragHandler";
  static constexpr std::string_view kMenuPath = "Lua/LuaDragHandler";
  std::string_view TypeName() const override { return kTypeName; }

  void OnInitializePotentialDrag(engine::PointerEventData& eventData) override;
  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;
};

class LuaDropHandler : public LuaEventForwarder,
                       public engine::IDropHandler,
                       public engine::IPointerEnterHandler,
                       public engine::IPointerExitHandler {
 public:
  static constexpr std::string_view kTypeName = "LuaDropHandler";
  static constexpr std::string_view kMenuPath = "Lua/LuaDropHandler";
  std::string_view TypeName() const override { return kTypeName; }

  void OnDrop(engine::PointerEventData& eventData) override;
  void OnPointerEnter(engine::PointerEventData& eventData) override;
  void OnPointerExit(engine::PointerEventData& eventData) override;
};

class LuaPointerHandler : public LuaEventForwarder,
                          public engine::IPointerEnterHandler,
                          public engine::IPointerExitHandler,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler,
                          public engine::IPointerClickHandler {
 public:
  static constexpr std::string_view kTypeName = "LuaPointerHandler";
  static constexpr std::string_view kMenuPath = "Lua/LuaPointerHandler";
  std::string_view TypeName() const override { return kTypeName; }

  void OnPointerEnter(engine::PointerEventData& eventData) override;
  void OnPointerExit(engine::PointerEventData& eventData) override;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnPointerClick(engine::PointerEventData& eventData) override;
};

class LuaUpdateHandler : public LuaEventForwarder {
 public:
  static constexpr std::string_view kTypeName = "LuaUpdateHandler";
  static constexpr std::string_view kMenuPath = "Lua/LuaUpdateHandler";
  std::string_view TypeName() const override { return kTypeName; }

  luakit::ScriptFunctionRef FrameFunction;   // "Update"
  luakit::ScriptFunctionRef SecondFunction;  // "LateUpdate"

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void CallWithTable(const luakit::ScriptFunctionRef& f);
};

}  // namespace core
