#pragma once
// Plays one named effect through GameAudio without scripting, from three handlers that each
// check their own switch: A when the object is clicked (on by default), B when it is pressed,
// C when the component is enabled (an object shown). An empty name, or a handler whose switch
// is off, does nothing; with no GameAudio there is one error line.
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/EventSystem.h"
#include "engine/FieldList.h"
#include "ui/settings/UiSettings.h"

namespace ui {

class SoundTrigger : public engine::Behaviour, public engine::IPointerClickHandler, public engine::IPointerDownHandler {
 public:
  static constexpr std::string_view kTypeName = "SoundTrigger";
  std::string_view TypeName() const override { return kTypeName; }

  std::string SoundName{settings::kSoundTriggerDefaultName};
  bool TriggerB = false;
  bool TriggerC = false;
  bool TriggerA = true;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("SoundName", &SoundTrigger::SoundName),
                Field("TriggerA", &SoundTrigger::TriggerA),
                Field("TriggerB", &SoundTrigger::TriggerB),
                Field("TriggerC", &SoundTrigger::TriggerC));
  }

  void HandlerA();
  void HandlerB();
  void HandlerC();

  void OnPointerClick(engine::PointerEventData&) override { HandlerA(); }
  void OnPointerDown(engine::PointerEventData&) override { HandlerB(); }
  void OnEnable() override { HandlerC(); }

 private:
  void PlayIf(bool flag);
};

}  // namespace ui
