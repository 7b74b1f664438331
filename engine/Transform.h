#pragma once
// Transform: position, rotation and scale in a parent-child hierarchy; every game object has one,
// as its first component. Re-parenting keeps local values, and an activity change that follows
// from it reaches the object's subtree. The transform cannot be destroyed on its own.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Transform : public Component {
 public:
  static constexpr std::string_view kTypeName = "Transform";
  std::string_view TypeName() const override { return kTypeName; }

  Ref<Transform> parent() const { return Ref<Transform>(parent_.lock()); }
  // Re-parents (null makes a root). Keeps local values, as the engine does with worldPositionStays false.
  void SetParent(const Ref<Transform>& parent);
  int childCount() const { return static_cast<int>(children_.size()); }
  Ref<Transform> GetChild(int index) const;
  // A child by name, or a path of names separated by '/'.
  Ref<Transform> Find(std::string_view path) const;
  Ref<Transform> root() const;

  Vector3 localPosition;
  Vector3 localEulerAngles;
  Vector3 localScale{1, 1, 1};
  Vector3 position() const;  // world position (translation and scale only)

 protected:
  void DestroyNow() override;

 private:
  friend class GameObject;
  std::weak_ptr<Transform> parent_;
  std::vector<std::weak_ptr<Transform>> children_;
};

}  // namespace engine
