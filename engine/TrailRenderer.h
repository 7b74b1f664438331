#pragma once
// A trail behind a moving object: each frame (late, after the object moved) it adds the
// transform's world position as a point when it has moved at least minVertexDistance from the
// last point it added, and drops points older than `time` seconds. Clear() removes every point at once.
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {

class TrailRenderer : public Behaviour {
 public:
  static constexpr std::string_view kTypeName = "TrailRenderer";
  std::string_view TypeName() const override { return kTypeName; }

  float time = 5;                 // seconds a point lives
  float minVertexDistance = 0.1f;  // world units between points
  bool emitting = true;

  int positionCount() const { return static_cast<int>(points_.size()); }
  // The point's world position; the origin for an index out of range.
  Vector3 GetPosition(int index) const;
  void Clear() { points_.clear(); }

  void LateUpdate() override;

 private:
  struct Point {
    Vector3 position;
    double born;
  };
  std::vector<Point> points_;
  Vector3 lastEmitted_;
  bool emitted_ = false;
};

}  // namespace engine
