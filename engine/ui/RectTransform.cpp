#include "engine/ui/RectTransform.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace engine {

Vector2 RectTransform::ParentSize() const {
  auto p = std::dynamic_pointer_cast<RectTransform>(parent().lock());
  return p ? p->rect().size() : Vector2{};
}

Vector2 RectTransform::AnchorReference() const {
  auto p = std::dynamic_pointer_cast<RectTransform>(parent().lock());
  if (!p) return {};
  Rect pr = p->rect();
  Vector2 at = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
  return pr.min() + Vector2::Scale(pr.size(), at);
}

Rect RectTransform::rect() const {
  Vector2 size = Vector2::Scale(ParentSize(), anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector3 RectTransform::localPosition() const {
  Vector2 p = AnchorReference() + anchoredPosition_;
  return {p.x, p.y, z_};
}

void RectTransform::SetLocalPosition(const Vector3& p) {
  z_ = p.z;
  SetAnchoredPosition(Vector2{p.x, p.y} - AnchorReference());
}

void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 offset = v - offsetMin();
  Vector2 size = sizeDelta_ - offset;
  Vector2 pos = anchoredPosition_ + Vector2::Scale(offset, Vector2{1, 1} - pivot_);
  SetSizeDelta(size);
  SetAnchoredPosition(pos);
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 offset = v - offsetMax();
  Vector2 size = sizeDelta_ + offset;
  Vector2 pos = anchoredPosition_ + Vector2::Scale(offset, pivot_);
  SetSizeDelta(size);
  SetAnchoredPosition(pos);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int i = static_cast<int>(axis);
  Vector2 d = sizeDelta_;
  d[i] = size - ParentSize()[i] * (anchorMax_[i] - anchorMin_[i]);
  SetSizeDelta(d);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  bool end = edge == Edge::Top || edge == Edge::Right;
  Vector2 amin = anchorMin_, amax = anchorMax_, d = sizeDelta_, pos = anchoredPosition_;
  amin[i] = amax[i] = end ? 1.0f : 0.0f;
  d[i] = size;
  pos[i] = end ? -inset - size * (1 - pivot_[i]) : inset + size * pivot_[i];
  SetAnchorMin(amin);
  SetAnchorMax(amax);
  SetSizeDelta(d);
  SetAnchoredPosition(pos);
}

void RectTransform::GetLocalCorners(std::span<Vector3> corners) const {
  if (corners.size() < 4) {
    Debug::LogError("Calling GetLocalCorners with an array that is null or has less than 4 elements.", this);
    return;
  }
  Rect r = rect();
  corners[0] = {r.xMin(), r.yMin(), 0};
  corners[1] = {r.xMin(), r.yMax(), 0};
  corners[2] = {r.xMax(), r.yMax(), 0};
  corners[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(std::span<Vector3> corners) const {
  if (corners.size() < 4) {
    Debug::LogError("Calling GetWorldCorners with an array that is null or has less than 4 elements.", this);
    return;
  }
  GetLocalCorners(corners);
  Matrix4x4 m = localToWorldMatrix();
  for (int i = 0; i < 4; ++i) corners[i] = m.MultiplyPoint3x4(corners[i]);
}

void RectTransform::CopyPlacementFrom(const Transform& other) {
  Transform::CopyPlacementFrom(other);
  if (auto* r = dynamic_cast<const RectTransform*>(&other)) {
    anchorMin_ = r->anchorMin_;
    anchorMax_ = r->anchorMax_;
    anchoredPosition_ = r->anchoredPosition_;
    sizeDelta_ = r->sizeDelta_;
    pivot_ = r->pivot_;
    z_ = r->z_;
  }
}

}  // namespace engine
