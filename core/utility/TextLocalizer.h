#pragma once
// The game's texts in the current language, picked from the scripts' global text table
// (key -> language code -> text). Texts of the default language are shaped for display through
// HostHooks::textShaper, which the executable fills (the core cannot name the presentation code).
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "luakit/ScriptRef.h"

namespace core {

// Start without a Lua state, or a lookup without a text table.
class TextLocalizerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TextLocalizer : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "TextLocalizer";
  std::string_view TypeName() const override { return kTypeName; }

  // The text through the shaper hook; with none, the text as it is (the hook warns once).
  static std::string ShapeText(std::string_view text);

  // The last localizer that started (null before).
  static TextLocalizer* Instance() { return instance_.get(); }

  void Awake() override;
  void OnDestroy() override;

  std::string GetText(std::string_view key) const;
  void SetLanguage(std::string_view code);
  const std::string& Language() const { return language_; }
  const luakit::ScriptTableRef& Table() const { return table_; }

  // LanguageChanged subscribers: plain callbacks, or Lua functions (removed by identity).
  int AddLanguageChanged(std::function<void()> callback);
  void RemoveLanguageChanged(int id);
  int AddLanguageChangedScript(const luakit::ScriptFunctionRef& function);
  bool RemoveLanguageChangedScript(const luakit::ScriptFunctionRef& function);
  size_t LanguageChangedCount() const { return subscribers_.size(); }

 private:
  struct Subscriber {
    int id = 0;
    std::function<void()> callback;
    luakit::ScriptFunctionRef script;
  };
  static engine::Ref<TextLocalizer> instance_;
  std::string language_;
  luakit::ScriptTableRef table_;
  std::vector<Subscriber> subscribers_;
  int nextId_ = 1;
};

}  // namespace core
