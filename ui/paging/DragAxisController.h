#pragma once
// Decides, while the pointer is held, whether a drag is mostly along input axis A (vertical:
// the lists inside a page scroll) or axis B (horizontal: the page scroll view pages), and
// enables only the side that won until the release; every frame it also eases the page scroll
// view towards the nearest of its pages. PageSnapScroller does only the easing.
// Every frame, in this order: decide (see DecideAxis), apply (free: everything enabled; B: the
// page scroll enabled, the inner behaviours disabled; A: the reverse; inner behaviours first,
// the scroll view last), ease (also while the pointer is held).
#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/FieldList.h"
#include "engine/ui/ScrollRect.h"

namespace ui {

class DragAxisController : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "DragAxisController";
  std::string_view TypeName() const override { return kTypeName; }

  int32_t State = 0;
  std::vector<engine::Ref<engine::Behaviour>> InnerBehaviours;
  engine::Ref<engine::ScrollRect> PageScroll;
  bool AxisFree = true;
  std::vector<float> Pages{0, 0.5f, 1};
  float EaseSpeed = 4.0f;
  float PageTarget = 0.5f;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("PageScroll", &DragAxisController::PageScroll),
                Field("EaseSpeed", &DragAxisController::EaseSpeed),
                Field("PageTarget", &DragAxisController::PageTarget));
  }

  void Update() override;
};

class PageSnapScroller : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "PageSnapScroller";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Ref<engine::ScrollRect> PageScroll;
  std::vector<float> Pages{0, 0.5f, 1};
  float EaseSpeed = 4.0f;
  float PageTarget = 0.5f;
  // The fields prefabs set by these names (and its script class binds, where it has one).
  static constexpr auto Fields() {
    using namespace engine::fields;
    return List(Field("PageScroll", &PageSnapScroller::PageScroll),
                Field("EaseSpeed", &PageSnapScroller::EaseSpeed),
                Field("PageTarget", &PageSnapScroller::PageTarget));
  }

  // One step: the debug line, then the easing.
  void Step();
  void Update() override { Step(); }
};

// The easing step both share: PageTarget and the scroll view's horizontal position; nothing
// without a scroll view or pages.
void EasePageScroll(engine::ScrollRect* scroll, const std::vector<float>& pages, float speed, float& pageTarget);

}  // namespace ui
