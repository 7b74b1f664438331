#pragma once
// Passes the drags it receives on to another component (a list item's drags to the page scroll
// view around it): each of begin-drag, drag and end-drag goes, with the same event data, to the
// same handler of ForwardTarget when that component exists and handles it; otherwise nothing.
#include "engine/Behaviour.h"
#include "engine/EventSystem.h"
#include "engine/FieldList.h"

namespace ui {

class DragEventForwarder : public engine::Behaviour,
                           public engine::IBeginDragHandler,
                           public engine::IDragHandler,
                           public engine::IEndDragHandler {
 public:
  static constexpr std::string_view kTypeName = "DragEventForwarder";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Ref<engine::Component> ForwardTarget;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("ForwardTarget", &DragEventForwarder::ForwardTarget));
  }

  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void OnDrag(engine::PointerEventData& eventData) override;
  void OnEndDrag(engine::PointerEventData& eventData) override;
};

}  // namespace ui
