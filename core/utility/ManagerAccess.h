#pragma once
// One place for scripts to reach the host's manager singletons, to look a host type up by name,
// to load content through the content loader, to make the device vibrate, and two echo
// functions with which scripts check how bytes and texts cross to the host. It holds no state:
// managers of higher subsystems come through the HostHooks slots the executable fills.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/Object.h"

namespace core {

class ScriptFileResolver;
class ScriptHost;

// A component type of the host's own code, as FindType gives it.
struct HostType {
  std::string Name;
  std::string BaseName;  // the registered base type ("Behaviour", ...)
  bool IsAbstract = false;
  bool operator==(const HostType&) const = default;
};

class ManagerAccess {
 public:
  // The host's own registered types only, by full name: the C++ namespace joined by '.' to the
  // type's name ("content.BundleManager"). A bare name ("BundleManager") is found as well.
  // Engine types, unknown names and a name under another namespace give none.
  static std::optional<HostType> FindType(std::string_view name);

  // The managers; null when there is none (or its slot is not filled).
  static engine::Object* GetHttpMessageClient();
  static engine::Object* GetConnectionHub();
  static engine::Object* GetGameAudio();
  static ScriptFileResolver& GetScriptFileResolver();
  static ScriptHost* GetScriptHost();

  // Calls `function` (when given) with the bytes first, then writes the warning line with their
  // length; an error raised by the function leaves the line unwritten.
  static void EchoBytes(std::span<const uint8_t> bytes, const std::function<void(std::span<const uint8_t>)>& function);
  // Writes the warning line with the text and its length in UTF-16 code units first, then calls
  // `function` (when given) with the text.
  static void EchoText(std::string_view text, const std::function<void(std::string_view)>& function);
  // UTF-16 code units of UTF-8 text (a byte that is not valid UTF-8 counts as one).
  static size_t Utf16Length(std::string_view text);

  // Through the content loader: a sprite or null. Without one: an error line, null.
  static std::shared_ptr<engine::Object> LoadAsset(std::string_view path);
  static void LoadAssetAsync(std::string_view path, std::function<void(std::shared_ptr<engine::Object>)> done);

  static void Vibrate();
};

}  // namespace core
