#pragma once
// The transform of a UI element: a rectangle placed inside its parent's rectangle by anchors (the
// share of the parent's size each edge follows), a pivot (the rectangle's own reference point),
// the pivot's offset from the anchors (anchoredPosition) and the size beyond what the anchors
// give (sizeDelta). Its local position follows from these, so a parent's resize moves and
// stretches its children as the engine does. A parent that is not a rect transform counts as a
// zero-size rectangle at its origin.
#include <span>

#include "engine/Math.h"
#include "engine/Transform.h"

namespace engine {

class RectTransform : public Transform {
 public:
  static constexpr std::string_view kTypeName = "RectTransform";
  std::string_view TypeName() const override { return kTypeName; }

  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  Vector2 pivot() const { return pivot_; }
  void SetAnchorMin(Vector2 v) { anchorMin_ = v; }
  void SetAnchorMax(Vector2 v) { anchorMax_ = v; }
  void SetAnchoredPosition(Vector2 v) { anchoredPosition_ = v; }
  void SetSizeDelta(Vector2 v) { sizeDelta_ = v; }
  void SetPivot(Vector2 v) { pivot_ = v; }

  // Edges relative to the anchors: lower left and upper right.
  Vector2 offsetMin() const { return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_); }
  Vector2 offsetMax() const { return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2{1, 1} - pivot_); }
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);

  // The rectangle in local space, relative to the pivot.
  Rect rect() const;
  // Size along one axis with the current anchors (sizeDelta absorbs the anchors' share).
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors to one edge of the parent, inset from it, with the given size.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  // World corners: bottom left, top left, top right, bottom right. With fewer than 4 elements it
  // logs an error and fills nothing.
  void GetWorldCorners(std::span<Vector3> corners) const;
  void GetLocalCorners(std::span<Vector3> corners) const;

  Vector3 localPosition() const override;
  void SetLocalPosition(const Vector3& p) override;
  void CopyPlacementFrom(const Transform& other) override;

 private:
  Vector2 ParentSize() const;
  Vector2 AnchorReference() const;  // the anchors' point in the parent's local space

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};
  Vector2 pivot_{0.5f, 0.5f};
  float z_ = 0;
};

}  // namespace engine
