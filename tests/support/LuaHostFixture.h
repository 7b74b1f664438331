#pragma once
// A player in editor mode with a started script host and a tiny Lua class system:
//   class(name[, base]) makes a class; CreateInstance(name, go) makes an instance with
//   self.gameObject = go (nil for an unknown class), kept in `instances` in order; note(text) appends to the global list
//   `calls`, which Calls() returns joined with ",".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/CoreTypes.h"
#include "core/script/ScriptHost.h"
#include "engine/Player.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/TempDir.h"

namespace reelhost::test {

inline constexpr const char* kLuaClassSystem = R"lua(
Classes = {}
calls = {}
instances = {}
created = 0
function note(text) calls[#calls + 1] = tostring(text) end
function class(name, base)
  local c = {}
  c.__index = c
  if base then setmetatable(c, { __index = base }) end
  Classes[name] = c
  return c
end
function CreateInstance(name, go)
  created = created + 1
  local c = Classes[name]
  if not c then return nil end
  local inst = setmetatable({ gameObject = go }, c)
  lastInstance = inst
  instances[#instances + 1] = inst
  return inst
end
)lua";

struct LuaHostFixture {
  CaptureScope capture;  // first: the host's script errors go to the engine log
  TempDir dir;
  std::unique_ptr<engine::Player> player;
  engine::Ref<core::ScriptHost> host;

  explicit LuaHostFixture(const std::string& script = "") {
    core::RegisterCoreComponentTypes();
    engine::PlayerConfig config;
    config.application.platform = engine::RuntimePlatform::OSXEditor;  // errors are never reported
    config.application.dataPath = dir.path.string();
    config.application.persistentDataPath = dir / "persistent";
    config.application.temporaryCachePath = dir / "cache";
    player = std::make_unique<engine::Player>(config);
    host = engine::GameObject::New("Host")->AddComponent<core::ScriptHost>();
    host->Init();
    host->RunChunk(kLuaClassSystem);
    if (!script.empty()) host->RunChunk(script);
  }
  ~LuaHostFixture() { player.reset(); }

  std::string Calls() { return Eval("table.concat(calls, ',')"); }
  void ClearCalls() { host->RunChunk("calls = {}"); }
  // The text of a Lua expression.
  std::string Eval(const std::string& expression) {
    auto r = host->RunChunk("return tostring(" + expression + ")");
    return r.empty() ? "" : std::string(r.front().ToStringView());
  }
  // An inactive object, so that components get their fields before they wake.
  engine::Ref<engine::GameObject> Inactive(const std::string& name) {
    auto go = engine::GameObject::New(name);
    go->SetActive(false);
    return go;
  }
  size_t Errors(std::string_view part) const {
    size_t n = 0;
    for (const auto& line : capture.log->Lines())
      if (line.type == engine::LogType::Error && line.text.find(part) != std::string::npos) ++n;
    return n;
  }
  size_t Exceptions(std::string_view part) const {
    size_t n = 0;
    for (const auto& e : capture.log->Exceptions())
      if (e.find(part) != std::string::npos) ++n;
    return n;
  }
};

}  // namespace reelhost::test
