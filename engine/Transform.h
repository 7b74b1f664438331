#pragma once
// Transform: position, rotation and scale in a parent-child hierarchy; every game object has one,
// as its first component (a UI object's is a RectTransform, which replaces the plain one when
// added). SetParent(parent) keeps local values; SetParent(parent, true) keeps the world
// position, rotation and scale as far as a TRS can. An activity change that follows from a
// re-parent reaches the object's subtree. The transform cannot be destroyed on its own.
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
  // Re-parents (null makes a root), keeping local values.
  void SetParent(const Ref<Transform>& parent) { SetParent(parent, false); }
  void SetParent(const Ref<Transform>& parent, bool worldPositionStays);
  int childCount() const { return static_cast<int>(children_.size()); }
  Ref<Transform> GetChild(int index) const;
  // A child by name, or a path of names separated by '/'.
  Ref<Transform> Find(std::string_view path) const;
  Ref<Transform> root() const;
  int GetSiblingIndex() const;
  // Moves this transform among its parent's children (clamped into range); no-op for a root.
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform& other) const;

  virtual Vector3 localPosition() const { return localPosition_; }
  virtual void SetLocalPosition(const Vector3& p) { localPosition_ = p; }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) { localRotation_ = q; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { localRotation_ = Quaternion::Euler(e); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) { localScale_ = s; }

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vector3 position() const;  // world position
  void SetPosition(const Vector3& world);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& world);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  Vector3 lossyScale() const;
  Vector3 TransformPoint(const Vector3& local) const { return localToWorldMatrix().MultiplyPoint3x4(local); }
  Vector3 InverseTransformPoint(const Vector3& world) const { return worldToLocalMatrix().MultiplyPoint3x4(world); }
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }

  // Copies the local placement of another transform of the same kind (for Instantiate).
  virtual void CopyPlacementFrom(const Transform& other);

 protected:
  void DestroyNow() override;

 private:
  friend class GameObject;
  std::weak_ptr<Transform> parent_;
  std::vector<std::weak_ptr<Transform>> children_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_{1, 1, 1};
};

}  // namespace engine
