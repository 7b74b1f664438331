#pragma once
// Fills UI texts and images from the text localizer by key and refills them whenever the
// language changes, then tells the Lua table of its object (OnContentRefreshed). An image's key
// names the picture: its localized text is the content path that ContentLoader loads (a path
// that is not found clears the image). Subscribed to the language change while enabled; the
// subscription is dropped from the very localizer it was made on when the binder is disabled or
// destroyed, so a localizer never calls into a binder that is gone. Main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "core/script/LuaComponent.h"
#include "core/utility/TextLocalizer.h"
#include "engine/Behaviour.h"
#include "engine/NullReferenceError.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ui {

// A refresh met an entry with a key and a target while there was no TextLocalizer.
class MissingLocalizerError : public engine::NullReferenceError {
 public:
  using engine::NullReferenceError::NullReferenceError;
};

struct LocalizedTextEntry {
  engine::Ref<engine::Text> Target;
  std::string Key;
};

struct LocalizedImageEntry {
  engine::Ref<engine::Image> Target;
  std::string Key;
};

class LocalizedContentBinder : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "LocalizedContentBinder";
  std::string_view TypeName() const override { return kTypeName; }

  std::vector<LocalizedTextEntry> Texts;
  std::vector<LocalizedImageEntry> Images;

  // Every text entry, then every image entry, in order (entries without a key or a target are
  // skipped); then the Lua table's notification. Throws MissingLocalizerError when an entry
  // needs the localizer and there is none (the entries before it are filled).
  void Refresh();
  // Whether the binder listens to a localizer's language change now.
  bool Subscribed() const { return subscription_ != 0; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Unsubscribe();

  engine::Ref<core::LuaComponent> luaComponent_;
  engine::Ref<core::TextLocalizer> localizer_;  // the one subscribed to
  int subscription_ = 0;
};

}  // namespace ui
