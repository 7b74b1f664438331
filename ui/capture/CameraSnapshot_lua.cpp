// CameraSnapshot for scripts: the latest instance, and the snapshot saved to a file under the
// data root, shared, or handed to a callback (the JPEG bytes as a string, or nil when it failed).
#include <optional>
#include <string>

#include "luakit/Binder.h"
#include "ui/capture/CameraSnapshot.h"
#include "ui/capture/CaptureLuaClasses.h"

namespace ui {

void RegisterCameraSnapshot(lua_State* L) {
  auto& state = *luakit::ScriptState::Of(L);
  using Bytes = std::optional<std::string>;
  luakit::Class<CameraSnapshot>(state, "CameraSnapshot")
      .Base<engine::Behaviour>()
      .StaticReadOnly("Instance", [] { return CameraSnapshot::Instance(); })
      .Method("SaveJpg", [](CameraSnapshot& s, const std::string& path) { s.SaveJpg(path); })
      .Method("ShareJpg", [](CameraSnapshot& s, const std::string& text, const Bytes& unused) {
        s.ShareJpg(text, unused.value_or(""));
      })
      .Method("CaptureJpg", [](CameraSnapshot& s, std::function<void(const Bytes&)> callback) {
        s.CaptureJpg(callback);
      });
}

}  // namespace ui
