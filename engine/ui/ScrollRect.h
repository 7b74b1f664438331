#pragma once
// A scroll view: its content rect moves inside a viewport rect, by drags through the event
// system, by inertia after a drag and by setting the normalized position (0..1 per axis; 0 is
// left or bottom). Each change of the content's position raises onValueChanged with the
// normalized position. Movement past the ends is elastic, clamped or unrestricted.
// Positions are in the view's local space (the viewport, or the scroll rect's own rect); drag
// positions are screen pixels, the world space of overlay canvases. The change event is raised
// from LateUpdate (drags, inertia, elastic return, any other move of the content) and at once by
// the normalized-position setters. Scrollbars set on it follow each frame (size: the view's share
// of the content; value: the normalized position) and moving a bar scrolls the content.
#include "engine/Behaviour.h"
#include "engine/EventSystem.h"
#include "engine/FieldList.h"
#include "engine/UnityEvent.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Scrollbar;
class TypeRegistry;

// Registers "ScrollRect" with its serialised fields (ScrollRect::Fields()).
void RegisterScrollRectType(TypeRegistry& registry);

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  static constexpr std::string_view kTypeName = "ScrollRect";
  std::string_view TypeName() const override { return kTypeName; }
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // null: the scroll rect's own rect
  bool horizontal = true, vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1;
  Ref<Scrollbar> horizontalScrollbar, verticalScrollbar;
  UnityEvent<Vector2> onValueChanged;

  // What prefabs set and scripts read and write by these names; a movement type outside the
  // enum leaves a loaded scroll rect's as it is.
  static constexpr auto Fields() {
    using namespace fields;
    return List(Field("content", &ScrollRect::content), Field("viewport", &ScrollRect::viewport),
                Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar),
                Field("verticalScrollbar", &ScrollRect::verticalScrollbar),
                Field("horizontal", &ScrollRect::horizontal), Field("vertical", &ScrollRect::vertical),
                Field("movementType", &ScrollRect::movementType).LoadedIf([](double n) {
                  return n == 0 || n == 1 || n == 2;
                }),
                Field("elasticity", &ScrollRect::elasticity), Field("inertia", &ScrollRect::inertia),
                Field("decelerationRate", &ScrollRect::decelerationRate),
                Field("scrollSensitivity", &ScrollRect::scrollSensitivity));
  }

  Vector2 velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(Vector2 v) {
    SetHorizontalNormalizedPosition(v.x);
    SetVerticalNormalizedPosition(v.y);
  }
  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float v);
  void SetVerticalNormalizedPosition(float v);
  void StopMovement() { velocity_ = {}; }
  // The rect the content scrolls in: the viewport, else the scroll rect's own.
  Ref<RectTransform> viewRect() const;
  bool dragging() const { return dragging_; }

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  struct Bounds {
    Vector2 min, max;
  };
  Bounds ViewBounds() const;
  // The content's corners in the view's space; at least the view's size on each axis.
  Bounds ContentBounds() const;
  // How far the content must move (after moving by delta) to sit inside the view.
  Vector2 CalculateOffset(Vector2 delta) const;
  float NormalizedPosition(int axis) const;
  void SetNormalized(float value, int axis);
  void SetContentAnchoredPosition(Vector2 position);
  bool LocalCursor(const PointerEventData& e, Vector2& out) const;
  // Raises onValueChanged when the content moved or its normalized position changed.
  void ReportIfChanged();
  // Listens to the bars now set and shows the view's share and position on them.
  void UpdateScrollbars();

  struct BarLink {
    Ref<Scrollbar> bar;
    int token = 0;
  };
  BarLink bars_[2];

  Vector2 velocity_;
  Vector2 pointerStart_, contentStart_, prevPosition_;
  bool dragging_ = false;
  Vector2 lastNormalized_{-1, -1};
};

}  // namespace engine
