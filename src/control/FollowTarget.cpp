/*
 * Moves this object toward the target, then turns ObjLookUp to face it, so the look direction is
 * measured from the position already updated in the same step.
 */
#include "control/FollowTarget.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace Orvik::Helper {

void FollowTarget::FixedUpdate() {
  Following();
  OnUpdateLookUp();
}

void FollowTarget::Following() {
  Engine::GameObject* t = target.Get();
  if (!t || !isFollowPosition) return;
  const float dt = Engine::Time::deltaTime();
  Engine::Transform& self = transform();
  if (isFollowRotate) self.SetRotation(t->transform().rotation());
  // At speed 2 and a step of 0.02 the object covers 4% of the remaining gap; the clamp stops a
  // large product from overshooting the target.
  self.SetPosition(Engine::Lerp(self.position(), t->transform().position(), std::clamp(dt * speed, 0.0f, 1.0f)));
  // The follow speeds up gradually after a start, so a catch-up never jumps.
  if (speed < speedTarget) speed += dt * speed;
}

void FollowTarget::OnUpdateLookUp() {
  Engine::GameObject* t = target.Get();
  Engine::GameObject* looker = ObjLookUp.Get();
  if (!isLookUpTarget || !looker || !t) return;
  const Engine::Vector3 dir = t->transform().position() - transform().position();
  // A zero-length direction gives nothing to look along, so the last rotation stays.
  if (glm::dot(dir, dir) < 1e-10f) return;
  targetRotation = Engine::LookRotation(dir, Engine::Vec3::up);
  looker->transform().SetRotation(
      Engine::Slerp(looker->transform().rotation(), targetRotation, Engine::Time::deltaTime() * lookSpeed));
}

ORVIK_REGISTER_COMPONENT(FollowTarget)

}  // namespace Orvik::Helper
