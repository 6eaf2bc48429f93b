#pragma once
#include <memory>

#include "common/InputChannelSO.h"
#include "engine/core/Fields.h"
#include "engine/physics/RigidBody.h"

namespace Orvik::Controller {
class RagdollController;
}

namespace Orvik::Ragdoll {

// The doll's own motion: the velocity it is told to walk at, from its AI or from the joystick,
// given every physics step to the ragdoll's walking root (the body the doll stands on and that
// items aim at). The ragdoll's walk takes it from there: the feet step, the body turns to face
// where it goes.
class RagdollMove : public Engine::Component {
  ORVIK_COMPONENT(RagdollMove)
 public:
  // Below this squared speed the doll counts as standing for its attacks.
  static constexpr float kStoppedSquared = 0.05f;

  std::shared_ptr<Orvik::Joystick::InputChannelSO> _inputChannelSo;
  bool useLocalVelocity = false;
  Engine::Vector3 localVelocity{0};
  float moveSpeed = 5;
  Engine::Ref<Engine::RigidBody> rig;
  bool isFirstFloor = true;
  Engine::Ref<Orvik::Controller::RagdollController> ragdollController;

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const Engine::Collision& collision) override;

  void MoveTowardsTarget(const Engine::Vector3& position);
  void MoveTowardsTarget(Engine::GameObject* target);
  void SetLookupToTarget(const Engine::Vector3& position);
  void StopMove();
  bool IsStopped() const { return glm::length2(localVelocity) < kStoppedSquared; }
  bool IsSetAnimWalk() const { return !isFirstFloor && glm::length(localVelocity) > 0.01f; }
  void SetControlRagdoll(std::shared_ptr<Orvik::Joystick::InputChannelSO> inputChannelSo);
  void OnJoystickUpdate(Engine::Vector2 newMoveDirection);

  static void DeclareFields(auto& f) {
    using M = RagdollMove;
    f("useLocalVelocity", &M::useLocalVelocity)("localVelocity", &M::localVelocity)("moveSpeed", &M::moveSpeed)(
        "rig", &M::rig)("isFirstFloor", &M::isFirstFloor)("ragdollController", &M::ragdollController);
  }

 private:
  Engine::Vector3 BodyPosition() const;
  void Land();
  // The walking root carries no collider, so its first touch of the floor is read from below.
  bool OnFloor() const;
  void ApplyVelocity();
};

}  // namespace Orvik::Ragdoll
