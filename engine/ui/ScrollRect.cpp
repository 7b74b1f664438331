#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "engine/SerializedField.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Scrollbar.h"

namespace engine {

namespace {

// How far a drag may pull content past its end: the further it goes, the less it follows.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// Below this many units per second a moving content stops, as the engine's does.
constexpr float kStopSpeed = 1;
// Offsets smaller than this count as no offset.
constexpr float kOffsetTolerance = 0.001f;
// A normalized-position setter moves the content only by more than this.
constexpr float kMoveTolerance = 0.01f;

}  // namespace

// ---- bounds ----

Ref<RectTransform> ScrollRect::viewRect() const {
  if (viewport) return viewport;
  return RefCast<RectTransform>(transform());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
  auto view = viewRect();
  if (!view) return {};
  Rect r = view->rect();
  return {r.min(), r.max()};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
  auto view = viewRect();
  if (!content || !view) return {};
  Vector3 corners[4];
  content->GetWorldCorners(corners);
  Vector2 lo{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  Vector2 hi{-lo.x, -lo.y};
  for (const auto& c : corners) {
    Vector3 p = view->InverseTransformPoint(c);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // Content smaller than the view counts as the view's size, grown around the content's pivot.
  Bounds b{lo, hi};
  Bounds v = ViewBounds();
  Vector2 size = b.max - b.min, viewSize = v.max - v.min;
  Vector2 pivot = content->pivot();
  for (int axis = 0; axis < 2; ++axis) {
    float excess = viewSize[axis] - size[axis];
    if (excess > 0) {
      float centre = (b.min[axis] + b.max[axis]) / 2 - excess * (pivot[axis] - 0.5f);
      b.min[axis] = centre - viewSize[axis] / 2;
      b.max[axis] = centre + viewSize[axis] / 2;
    }
  }
  return b;
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted || !content) return offset;
  Bounds view = ViewBounds();
  Bounds c = ContentBounds();
  if (horizontal) {
    float minOffset = view.min.x - (c.min.x + delta.x);
    float maxOffset = view.max.x - (c.max.x + delta.x);
    if (minOffset < -kOffsetTolerance)
      offset.x = minOffset;
    else if (maxOffset > kOffsetTolerance)
      offset.x = maxOffset;
  }
  if (vertical) {
    // Content shorter than the view sits at the view's top.
    float minOffset = view.min.y - (c.min.y + delta.y);
    float maxOffset = view.max.y - (c.max.y + delta.y);
    if (maxOffset > kOffsetTolerance)
      offset.y = maxOffset;
    else if (minOffset < -kOffsetTolerance)
      offset.y = minOffset;
  }
  return offset;
}

// ---- normalized position ----

float ScrollRect::NormalizedPosition(int axis) const {
  if (!content) return 0;
  Bounds view = ViewBounds();
  Bounds c = ContentBounds();
  float contentSize = c.max[axis] - c.min[axis];
  float viewSize = view.max[axis] - view.min[axis];
  if (contentSize <= viewSize || Mathf::Approximately(contentSize, viewSize)) return view.min[axis] > c.min[axis] ? 1.0f : 0.0f;
  return (view.min[axis] - c.min[axis]) / (contentSize - viewSize);
}

float ScrollRect::horizontalNormalizedPosition() const { return NormalizedPosition(0); }
float ScrollRect::verticalNormalizedPosition() const { return NormalizedPosition(1); }

void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalized(v, 1); }

void ScrollRect::SetNormalized(float value, int axis) {
  if (!content || !std::isfinite(value)) return;
  Bounds view = ViewBounds();
  Bounds c = ContentBounds();
  float hidden = (c.max[axis] - c.min[axis]) - (view.max[axis] - view.min[axis]);
  float contentMin = view.min[axis] - value * hidden;
  Vector2 position = content->anchoredPosition();
  float target = position[axis] + contentMin - c.min[axis];
  if (std::fabs(position[axis] - target) <= kMoveTolerance) return;
  position[axis] = target;
  content->SetAnchoredPosition(position);
  velocity_[axis] = 0;
  ReportIfChanged();
}

void ScrollRect::ReportIfChanged() {
  if (!content) return;
  Vector2 now = normalizedPosition();
  Vector2 at = content->anchoredPosition();
  if (now == lastNormalized_ && at == prevPosition_) return;
  lastNormalized_ = now;
  prevPosition_ = at;
  onValueChanged.Invoke(now);
}

// ---- drags ----

bool ScrollRect::LocalCursor(const PointerEventData& e, Vector2& out) const {
  auto view = viewRect();
  if (!view) return false;
  // Overlay canvases use screen pixels as their world space.
  Vector3 p = view->InverseTransformPoint(Vector3{e.position.x, e.position.y, 0});
  out = {p.x, p.y};
  return std::isfinite(out.x) && std::isfinite(out.y);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != InputButton::Left || !isActiveAndEnabled() || !content) return;
  if (!LocalCursor(e, pointerStart_)) return;
  contentStart_ = content->anchoredPosition();
  prevPosition_ = contentStart_;  // the drag's speed is measured from here
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.button != InputButton::Left || !isActiveAndEnabled() || !content) return;
  Vector2 cursor;
  if (!LocalCursor(e, cursor)) return;
  Vector2 position = contentStart_ + (cursor - pointerStart_);
  Vector2 offset = CalculateOffset(position - content->anchoredPosition());
  position += offset;
  if (movementType == MovementType::Elastic) {
    Bounds view = ViewBounds();
    Vector2 viewSize = view.max - view.min;
    for (int axis = 0; axis < 2; ++axis)
      if (offset[axis] != 0) position[axis] -= RubberDelta(offset[axis], viewSize[axis]);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  dragging_ = false;
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
  for (auto& link : bars_) {
    if (auto bar = link.bar.lock()) bar->onValueChanged.RemoveListener(link.token);
    link = {};
  }
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  Vector2 now = content->anchoredPosition();
  if (!horizontal) position.x = now.x;
  if (!vertical) position.y = now.y;
  if (position != now) content->SetAnchoredPosition(position);
}

// ---- per frame: elastic return, inertia, the change event ----

void ScrollRect::LateUpdate() {
  if (!content) return;
  const float dt = static_cast<float>(Time::unscaledDeltaTime());
  if (dt <= 0) {
    ReportIfChanged();
    return;
  }
  Vector2 offset = CalculateOffset({});
  if (!dragging_ && (offset != Vector2{} || velocity_ != Vector2{})) {
    Vector2 position = content->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::Elastic && offset[axis] != 0) {
        float speed = velocity_[axis];
        position[axis] = Mathf::SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, dt);
        if (std::fabs(speed) < kStopSpeed) speed = 0;
        velocity_[axis] = speed;
      } else if (inertia) {
        velocity_[axis] *= std::pow(decelerationRate, dt);
        if (std::fabs(velocity_[axis]) < kStopSpeed) velocity_[axis] = 0;
        position[axis] += velocity_[axis] * dt;
      } else {
        velocity_[axis] = 0;
      }
    }
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia) {
    Vector2 measured = (content->anchoredPosition() - prevPosition_) / dt;
    velocity_ = Vector2::Lerp(velocity_, measured, dt * 10);
  }
  ReportIfChanged();
  UpdateScrollbars();
}

void ScrollRect::UpdateScrollbars() {
  const Ref<Scrollbar>* wanted[2] = {&horizontalScrollbar, &verticalScrollbar};
  Bounds view = ViewBounds();
  Bounds c = ContentBounds();
  for (int axis = 0; axis < 2; ++axis) {
    BarLink& link = bars_[axis];
    auto bar = wanted[axis]->lock();
    if (link.bar.get() != bar.get()) {
      if (auto old = link.bar.lock()) old->onValueChanged.RemoveListener(link.token);
      link = {};
      if (bar) {
        Ref<ScrollRect> self(std::static_pointer_cast<ScrollRect>(shared_from_this()));
        link.bar = Ref<Scrollbar>(bar);
        link.token = bar->onValueChanged.AddListener([self, axis](float v) {
          if (auto s = self.lock()) s->SetNormalized(v, axis);
        });
      }
    }
    if (!bar || !content) continue;
    float contentSize = c.max[axis] - c.min[axis];
    float viewSize = view.max[axis] - view.min[axis];
    bar->SetSize(contentSize > 0 ? Mathf::Clamp01(viewSize / contentSize) : 1.0f);
    bar->SetValueWithoutNotify(NormalizedPosition(axis));
  }
}

// ---- registration ----

void RegisterScrollRectType(TypeRegistry& registry) {
  const std::string name(ScrollRect::kTypeName);
  registry.Register<ScrollRect>(name, "Behaviour");
  AddFields(registry, name, ScrollRect::Fields());
}

}  // namespace engine
