/*
 * Keeps an object's local position, rotation and scale, and derives its world matrix and rotation
 * from them when they are asked for. Setters check the new value, store it in local form and mark
 * the whole subtree as stale. World readers go through UpdateCache, which pulls fresh values from
 * the parent first, so one read may refresh a chain of ancestors. World setters convert through
 * the parent, so the parent's current state decides what is stored.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Engine {

bool Transform::Accept(bool finite, const char* what) {
  if (finite) return true;
  // One flag covers position, rotation and scale, so after the first refusal this transform stays
  // silent about later ones of either kind.
  if (!warnedNonFinite_) {
    warnedNonFinite_ = true;
    Log::Warningf("Transform of '{}' refused a non-finite {}; it keeps its last one", owner_.name(), what);
  }
  return false;
}

Transform* Transform::parent() const {
  return owner_.parent() ? &owner_.parent()->transform() : nullptr;
}

int Transform::childCount() const { return static_cast<int>(owner_.children().size()); }

Transform* Transform::GetChild(int index) const {
  auto& ch = owner_.children();
  if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
  return &ch[index]->transform();
}

Transform* Transform::Find(const std::string& path) const {
  GameObject* o = owner_.Find(path);
  return o ? &o->transform() : nullptr;
}

// Goes down the whole subtree even where a child is already dirty, because each child's
// changeStamp_ must also rise on every change.
void Transform::MarkDirty() {
  dirty_ = true;
  ++changeStamp_;
  for (auto& ch : owner_.children()) ch->transform().MarkDirty();
}

void Transform::UpdateCache() const {
  if (!dirty_) return;
  const Matrix4x4 local = TRS(localPosition_, localRotation_, localScale_);
  // The parent's getters refresh its own cache first. Parent times local applies the local step
  // first, then the parent's.
  if (const Transform* p = parent()) {
    world_ = p->localToWorldMatrix() * local;
    worldRotation_ = glm::normalize(p->rotation() * localRotation_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
}

void Transform::SetLocalPosition(const Vector3& p) {
  if (!Accept(IsFinite(p), "position")) return;
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& r) {
  // Normalizing comes before the check, so a result that turns non-finite through the division is
  // refused too.
  const Quaternion n = glm::normalize(r);
  if (!Accept(IsFinite(n), "rotation")) return;
  localRotation_ = n;
  MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
  if (!Accept(IsFinite(s), "scale")) return;
  localScale_ = s;
  MarkDirty();
}

Vector3 Transform::position() const {
  UpdateCache();
  return Vector3(world_[3]);
}

Quaternion Transform::rotation() const {
  UpdateCache();
  return worldRotation_;
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  // Multiplies scales per axis and ignores rotations, so it is only approximate when a rotated
  // child sits under an unevenly scaled parent.
  for (const Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
  return s;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  UpdateCache();
  return world_;
}

// With an unrotated parent at (10,0,0) and scale 2, world (14,0,0) becomes local (2,0,0). A parent
// scaled to zero has no inverse, which is why callers check the result as well as the input.
Vector3 Transform::LocalPositionFor(const Vector3& p) const {
  if (const Transform* par = parent()) return Vector3(glm::inverse(par->localToWorldMatrix()) * Vector4(p, 1.0f));
  return p;
}

Quaternion Transform::LocalRotationFor(const Quaternion& r) const {
  if (const Transform* par = parent()) return glm::normalize(glm::inverse(par->rotation()) * r);
  return glm::normalize(r);
}

void Transform::SetPosition(const Vector3& p) {
  const Vector3 local = LocalPositionFor(p);
  if (!Accept(IsFinite(p) && IsFinite(local), "position")) return;
  localPosition_ = local;
  MarkDirty();
}

void Transform::SetRotation(const Quaternion& r) {
  const Quaternion local = LocalRotationFor(r);
  if (!Accept(IsFinite(local), "rotation")) return;
  localRotation_ = local;
  MarkDirty();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
  const Vector3 local = LocalPositionFor(p);
  const Quaternion localRot = LocalRotationFor(r);
  // Both values are checked before either is stored, so a bad rotation leaves the position alone
  // too. The single MarkDirty raises the stamp once.
  if (!Accept(IsFinite(p) && IsFinite(local), "position") || !Accept(IsFinite(localRot), "rotation")) return;
  localPosition_ = local;
  localRotation_ = localRot;
  MarkDirty();
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  return Vector3(localToWorldMatrix() * Vector4(p, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(p, 1.0f));
}

Vector3 Transform::TransformVector(const Vector3& v) const {
  // A w of 0 drops the translation but keeps rotation and scale; TransformDirection applies
  // rotation only.
  return Vector3(localToWorldMatrix() * Vector4(v, 0.0f));
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(v, 0.0f));
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  // A local delta is turned to world axes but not scaled, so its length counts in world units.
  SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
  const Quaternion q = Euler(eulerDegrees);
  if (worldSpace) {
    // Multiplying on the left turns about world axes; on the right, as below, about the object's
    // own axes.
    SetRotation(q * rotation());
  } else {
    SetLocalRotation(localRotation_ * q);
  }
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  const Vector3 d = target - position();
  // The length is squared, so this skips targets closer than about 0.000001 units, where no
  // direction can be derived.
  if (glm::length2(d) < 1e-12f) return;
  SetRotation(LookRotation(d, worldUp));
}

}  // namespace Engine
