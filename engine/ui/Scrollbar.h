#pragma once
// The UI scroll bar: a value from 0 to 1 shown by a handle that slides inside its parent rect
// (the sliding area), `size` the handle's share of that area. Dragging the handle through the
// event system sets the value from the pointer (without the drag threshold, at once); so does
// SetValue from code. With numberOfSteps above 1 the value snaps to that many evenly spaced
// steps. Each change raises onValueChanged with the new value, unless set without notifying.
#include "engine/UnityEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Scrollbar : public Selectable,
                  public IInitializePotentialDragHandler,
                  public IBeginDragHandler,
                  public IDragHandler {
 public:
  static constexpr std::string_view kTypeName = "Scrollbar";
  std::string_view TypeName() const override { return kTypeName; }

  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  Ref<RectTransform> handleRect;
  UnityEvent<float> onValueChanged;

  Direction direction() const { return direction_; }
  void SetDirection(Direction d);
  // The value, snapped to the steps when there are steps.
  float value() const;
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float size() const { return size_; }
  void SetSize(float s);  // clamped to 0..1
  int numberOfSteps() const { return steps_; }
  void SetNumberOfSteps(int steps);  // clamped to 0..11, as the engine's

  // Serialised: what prefabs set (the value without an event) and scripts read and write.
  static constexpr auto Fields() {
    using namespace fields;
    return List(Field("handleRect", &Scrollbar::handleRect),
                Field("value", &Scrollbar::value, &Scrollbar::SetValue).LoadedBy(&Scrollbar::SetValueWithoutNotify),
                Field("size", &Scrollbar::size, &Scrollbar::SetSize),
                Field("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::SetNumberOfSteps));
  }

  void OnInitializePotentialDrag(PointerEventData& eventData) override;
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEnable() override;

  // Places the handle's anchors for the value and size.
  void UpdateVisuals();

 private:
  void Set(float v, bool notify);
  int axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
  bool reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }
  float Stepped(float v) const;
  void UpdateDrag(Vector2 screenPosition);
  bool Draggable(const PointerEventData& e) const;

  Direction direction_ = Direction::LeftToRight;
  float value_ = 0;
  float size_ = 0.2f;
  int steps_ = 0;
  Vector2 offset_;
};

}  // namespace engine
