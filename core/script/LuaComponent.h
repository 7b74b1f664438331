#pragma once
// A component bound to a Lua table: an instance of the Lua class LuaClassName, made by the
// scripts' CreateInstance(className, gameObject) when the component wakes. The host then calls
// the table's functions by name with the table as self; a missing table or function is a silent
// no-op. Scripts receive the component's game object as this table.
//
// Lifecycle forwarders (each calls the table's function of that name, when there is one):
//   Awake -> "Awake"; OnEnable -> "OnEnable"; Start -> "Start", then "LateStart";
//   OnDisable -> "OnDisable"; OnDestroy -> "OnDestroy", then "Dispose", then the table is released.
// The engine message "SendLuaMessage" with a text argument is SendLuaMessage(text).
#include <optional>
#include <string>
#include <string_view>

#include "core/script/ScriptTableOwner.h"
#include "engine/Behaviour.h"
#include "luakit/ScriptRef.h"
#include "luakit/ScriptValue.h"

namespace core {

// A forwarder's or key handler's object has no LuaComponent: the null reference of its event.
class MissingLuaComponentError : public luakit::NullReferenceError {
 public:
  using luakit::NullReferenceError::NullReferenceError;
};

class LuaComponent : public engine::Behaviour, public ScriptTableOwner {
 public:
  static constexpr std::string_view kTypeName = "LuaComponent";
  static constexpr std::string_view kMenuPath = "Lua/LuaComponent";
  std::string_view TypeName() const override { return kTypeName; }

  LuaComponent();
  // With the class name set before the component wakes (AddComponent<LuaComponent>("Panel")).
  explicit LuaComponent(std::string luaClassName);

  std::string LuaClassName;
  luakit::ScriptTableRef Table;  // owned: released when the component is destroyed

  // Refused with an error line while the table is alive; otherwise sets the name and creates.
  void Bind(std::string_view className);
  void CreateTable();
  luakit::ScriptTableRef GetTable() const override { return Table; }

  // The table's field `name` (inherited fields too) when it is a function; empty otherwise.
  luakit::ScriptFunctionRef FindFunction(std::string_view name) const;
  // name(self).
  void CallLua(std::string_view name) const;
  // name(self, args...) and its results; none without a table or such a function.
  std::optional<luakit::ScriptValues> CallLuaArgs(std::string_view name, const luakit::ScriptValues& args) const;
  // "function;argument": function(self, "argument"); extra parts are ignored, one part does nothing.
  void SendLuaMessage(std::string_view text) const;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace core
