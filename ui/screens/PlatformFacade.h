#pragma once
// Platform services for scripts, as the iOS build has them: opening an address (a fixed prefix
// followed by the text, through the engine), and services whose platform part is empty here
// (they ignore their arguments and answer nothing, false, the empty text or a fixed text).
// Main thread only.
#include <string>
#include <string_view>

namespace ui {

class PlatformFacade {
 public:
  static void OpenUrl(std::string_view text);
  static void IgnoreText(std::string_view) {}
  static void IgnoreTwoTexts(std::string_view, std::string_view) {}
  static void IgnoreThreeTexts(std::string_view, std::string_view, std::string_view) {}
  // One info line of a fixed text; the arguments are not used.
  static void LogOnly(std::string_view, std::string_view);
  static bool AlwaysFalse(std::string_view) { return false; }
  static std::string EmptyText(std::string_view) { return {}; }
  static std::string FixedText(std::string_view);
};

}  // namespace ui
