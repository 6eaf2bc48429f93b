#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

namespace Engine {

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

void Transform::MarkDirty() {
  dirty_ = true;
  ++changeStamp_;
  for (auto& ch : owner_.children()) ch->transform().MarkDirty();
}

void Transform::UpdateCache() const {
  if (!dirty_) return;
  const Matrix4x4 local = TRS(localPosition_, localRotation_, localScale_);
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
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& r) {
  localRotation_ = glm::normalize(r);
  MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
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
  for (const Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
  return s;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  UpdateCache();
  return world_;
}

void Transform::SetPosition(const Vector3& p) {
  if (const Transform* par = parent()) {
    localPosition_ = Vector3(glm::inverse(par->localToWorldMatrix()) * Vector4(p, 1.0f));
  } else {
    localPosition_ = p;
  }
  MarkDirty();
}

void Transform::SetRotation(const Quaternion& r) {
  if (const Transform* par = parent()) {
    localRotation_ = glm::normalize(glm::inverse(par->rotation()) * r);
  } else {
    localRotation_ = glm::normalize(r);
  }
  MarkDirty();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
  if (const Transform* par = parent()) {
    localPosition_ = Vector3(glm::inverse(par->localToWorldMatrix()) * Vector4(p, 1.0f));
    localRotation_ = glm::normalize(glm::inverse(par->rotation()) * r);
  } else {
    localPosition_ = p;
    localRotation_ = glm::normalize(r);
  }
  MarkDirty();
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  return Vector3(localToWorldMatrix() * Vector4(p, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(p, 1.0f));
}

Vector3 Transform::TransformVector(const Vector3& v) const {
  return Vector3(localToWorldMatrix() * Vector4(v, 0.0f));
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(v, 0.0f));
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
  const Quaternion q = Euler(eulerDegrees);
  if (worldSpace) {
    SetRotation(q * rotation());
  } else {
    SetLocalRotation(localRotation_ * q);
  }
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  const Vector3 d = target - position();
  if (glm::length2(d) < 1e-12f) return;
  SetRotation(LookRotation(d, worldUp));
}

}  // namespace Engine
