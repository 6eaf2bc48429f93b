/*
 * Slerps the rotation each frame toward a target made of the set x and z and the current y, so the
 * turn slows as the gap closes.
 */
#include "control/BalanceActionToRotate.h"

#include "engine/core/Time.h"

namespace Orvik::Helper {

void BalanceActionToRotate::Update() {
  Engine::Transform& t = transform();
  const Engine::Vector3 current = t.eulerAngles();
  const Engine::Quaternion upright = Engine::Euler(targetEulerAngles.x, current.y, targetEulerAngles.z);
  // At speed 2 and 60 frames per second, a step covers about a thirtieth of the remaining turn.
  t.SetRotation(Engine::Slerp(t.rotation(), upright, rotationSpeed * Engine::Time::deltaTime()));
}

ORVIK_REGISTER_COMPONENT(BalanceActionToRotate)

}  // namespace Orvik::Helper
