#include "core/script/LuaComponent.h"

#include "core/script/LuaObjectBinder.h"
#include "core/script/ScriptHost.h"
#include "core/settings/CoreSettings.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace core {

using namespace settings;

LuaComponent::LuaComponent() {
  RegisterMessage(std::string(kSendLuaMessage), [this](const engine::MessageArg& arg) {
    if (const auto* text = std::get_if<std::string>(&arg)) SendLuaMessage(*text);
  });
}

LuaComponent::LuaComponent(std::string luaClassName) : LuaComponent() { LuaClassName = std::move(luaClassName); }

void LuaComponent::Bind(std::string_view className) {
  if (Table.IsAlive()) {
    engine::Debug::LogError(std::string(kLuaAlreadyBound) + name(), this);
    return;
  }
  LuaClassName = std::string(className);
  CreateTable();
}

void LuaComponent::CreateTable() {
  if (LuaClassName.empty()) {
    engine::Debug::LogError(std::string(kLuaNoClassName) + name(), this);
    return;
  }
  luakit::ScriptValues results;
  if (auto* host = ScriptHost::Instance()) results = host->CreateInstance(LuaClassName, gameObject().get());
  if (!results.empty() && results.front().IsTable()) {
    Table = results.front().ToTable();
    if (Table.IsAlive()) return;
  }
  Table = {};
  engine::Debug::LogError(std::string(kLuaCreateFailed) + LuaClassName, this);
}

luakit::ScriptFunctionRef LuaComponent::FindFunction(std::string_view name) const {
  if (!Table.IsAlive()) return {};
  return Table.Get(std::string(name)).ToFunction();
}

void LuaComponent::CallLua(std::string_view name) const {
  auto f = FindFunction(name);
  if (!f.IsAlive()) return;
  f.Call(Table, {});
  f.Dispose();
}

std::optional<luakit::ScriptValues> LuaComponent::CallLuaArgs(std::string_view name,
                                                              const luakit::ScriptValues& args) const {
  auto f = FindFunction(name);
  if (!f.IsAlive()) return std::nullopt;
  auto results = f.Call(Table, args);
  f.Dispose();
  return results;
}

void LuaComponent::SendLuaMessage(std::string_view text) const {
  const size_t split = text.find(kLuaMessageSeparator);
  if (split == std::string_view::npos) return;
  std::string_view function = text.substr(0, split);
  std::string_view argument = text.substr(split + 1);
  argument = argument.substr(0, argument.find(kLuaMessageSeparator));
  CallLuaArgs(function, {std::string(argument)});
}

void LuaComponent::Awake() {
  Bind(LuaClassName);
  if (auto binder = gameObject()->GetComponent<LuaObjectBinder>()) binder->BindInto();
  CallLua(kLuaAwake);
}

void LuaComponent::OnEnable() { CallLua(kLuaOnEnable); }

void LuaComponent::Start() {
  CallLua(kLuaStart);
  CallLua(kLuaLateStart);
}

void LuaComponent::OnDisable() { CallLua(kLuaOnDisable); }

void LuaComponent::OnDestroy() {
  // The table goes even when a destroy function fails.
  struct Release {
    luakit::ScriptTableRef& table;
    ~Release() {
      if (table.IsAlive()) table.Dispose();
      table = {};
    }
  } release{Table};
  CallLua(kLuaOnDestroy);
  CallLua(kLuaDispose);
}

}  // namespace core
