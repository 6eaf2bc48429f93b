#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class GameObject;

// Position, rotation and scale of a scene object relative to its parent. World values are
// derived on demand and cached until this transform or an ancestor changes. A non-finite
// value (or one that becomes non-finite relative to the parent) is refused: the transform
// keeps what it had and warns once, so an infinity from one bad number never spreads to the
// object's children, its body and its neighbours.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const;
  int childCount() const;
  Transform* GetChild(int index) const;
  // Finds a descendant by a slash-separated path of names ("Hips/Spine/Head").
  Transform* Find(const std::string& path) const;

  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  Vector3 localEulerAngles() const { return EulerAngles(localRotation_); }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& r);
  void SetLocalScale(const Vector3& s);
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Euler(e)); }

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  Vector3 eulerAngles() const { return EulerAngles(rotation()); }
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& r);
  void SetEulerAngles(const Vector3& e) { SetRotation(Euler(e)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& r);

  Vector3 forward() const { return rotation() * Vec3::forward; }
  Vector3 right() const { return rotation() * Vec3::right; }
  Vector3 up() const { return rotation() * Vec3::up; }
  void SetForward(const Vector3& f) { SetRotation(LookRotation(f, Vec3::up)); }
  void SetUp(const Vector3& u) { SetRotation(FromToRotation(Vec3::up, u) ); }

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, bool worldSpace = false);
  void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
  void LookAt(const Vector3& target, const Vector3& worldUp = Vec3::up);

  // Bumped on every change to this transform or any ancestor; consumers compare it with the
  // value they saw last (physics uses it to spot objects moved by game code).
  uint64_t changeStamp() const { return changeStamp_; }

 private:
  friend class GameObject;
  void MarkDirty();
  void UpdateCache() const;
  bool Accept(bool finite, const char* what);
  Vector3 LocalPositionFor(const Vector3& world) const;
  Quaternion LocalRotationFor(const Quaternion& world) const;

  GameObject& owner_;
  Vector3 localPosition_{0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1};

  mutable bool dirty_ = true;
  mutable Matrix4x4 world_{1};
  mutable Quaternion worldRotation_{1, 0, 0, 0};
  uint64_t changeStamp_ = 0;
  bool warnedNonFinite_ = false;
};

}  // namespace Engine
