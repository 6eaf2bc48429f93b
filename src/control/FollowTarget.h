/*
 * Holds the switches and speeds that callers set and the physics step reads. Following and looking
 * are turned on and off independently, and both do nothing until a target is set.
 */
#pragma once
#include "engine/core/Fields.h"

namespace Orvik::Helper {

// Follows a target's position (and rotation) with a speed that grows toward speedTarget, and
// turns ObjLookUp to look at the target. Runs each physics step.
class FollowTarget : public Engine::Component {
  ORVIK_COMPONENT(FollowTarget)
 public:
  Engine::Ref<Engine::GameObject> target;
  float speed = 2;
  bool isFollowPosition = false;
  // Read only while isFollowPosition is on; by itself it turns nothing.
  bool isFollowRotate = false;
  float speedTarget = 2;
  bool isLookUpTarget = false;
  Engine::Ref<Engine::GameObject> ObjLookUp;
  float lookSpeed = 5;
  Engine::Quaternion targetRotation{1, 0, 0, 0};

  static void DeclareFields(auto& f) {
    f("target", &FollowTarget::target)("speed", &FollowTarget::speed)(
        "isFollowPosition", &FollowTarget::isFollowPosition)("isFollowRotate", &FollowTarget::isFollowRotate)(
        "speedTarget", &FollowTarget::speedTarget)("isLookUpTarget", &FollowTarget::isLookUpTarget)(
        "ObjLookUp", &FollowTarget::ObjLookUp)("lookSpeed", &FollowTarget::lookSpeed)(
        "targetRotation", &FollowTarget::targetRotation);
  }

  void SetTarget(Engine::GameObject* newTarget) { target = newTarget; }
  // Leaves speed as it is, so the follow ramps up from the current value; call SetSpeed first for
  // a slow start. A speed already at or above the new target stays put, since Following only
  // raises it.
  void StartFollowTarget(float newSpeedTarget) {
    isFollowPosition = true;
    speedTarget = newSpeedTarget;
  }
  void SetSpeed(float speedFollow) { speed = speedFollow; }
  void StopFollow() { isFollowPosition = false; }
  void StartLookUpPlayer() { isLookUpTarget = true; }
  void StopLookUp() { isLookUpTarget = false; }

  void Following();
  void OnUpdateLookUp();

  void FixedUpdate() override;
};

}  // namespace Orvik::Helper
