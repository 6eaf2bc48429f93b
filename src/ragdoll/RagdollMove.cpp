/*
 * Turns orders from the AI or the joystick into a velocity and a heading for the walking root. The
 * orders only store localVelocity, and FixedUpdate writes it to the body every physics step, so an
 * order lasts until another replaces it. The isFirstFloor flag marks the time before the first
 * landing; a floor ray or a collision ends it through Land, which discards the velocity held until
 * then.
 */
#include "ragdoll/RagdollMove.h"

#include "common/LayerGame.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "ragdoll/RagdollController.h"

namespace Orvik::Ragdoll {

namespace {

constexpr float kNearTarget = 1e-5f;
// How far above and below the walking root the floor counts as under it.
constexpr float kFloorProbeUp = 0.1f;
constexpr float kFloorProbe = 0.2f;

}  // namespace

void RagdollMove::Start() {
  if (!ragdollController) ragdollController = gameObject()->GetComponentInParent<Orvik::Controller::RagdollController>();
  if (!rig) rig = gameObject()->GetComponent<Engine::RigidBody>();
}

Engine::Vector3 RagdollMove::BodyPosition() const {
  return rig ? rig->transform().position() : transform().position();
}

void RagdollMove::FixedUpdate() {
  if (isFirstFloor && OnFloor()) Land();
  ApplyVelocity();
}

void RagdollMove::ApplyVelocity() {
  Engine::RigidBody* body = rig.Get();
  if (!body) return;
  // With useLocalVelocity the stored vector is read in the body's own axes and turned into world
  // space; otherwise it is already a world velocity.
  body->SetVelocity(useLocalVelocity ? body->transform().rotation() * localVelocity : localVelocity);
}

void RagdollMove::OnCollisionEnter(const Engine::Collision& collision) {
  if (isFirstFloor && collision.gameObject && collision.gameObject->layer() == int(Orvik::Utils::LayerGame::Floor))
    Land();
}

bool RagdollMove::OnFloor() const {
  if (!rig) return false;
  const Engine::Vector3 p = rig->transform().position();
  // The ray starts 0.1 above the root and is 0.3 long. Over a floor at y 0, a root at 0.15 casts
  // from 0.25 down to -0.05 and hits; a root at 0.25 stops at 0.05 and misses.
  return Engine::Physics::Raycast(p + Engine::Vector3(0, kFloorProbeUp, 0), Engine::Vec3::down,
                                  kFloorProbeUp + kFloorProbe, 1u << int(Orvik::Utils::LayerGame::Floor),
                                  Engine::QueryTriggerInteraction::Ignore);
}

void RagdollMove::Land() {
  // Both callers test this flag, so clearing it keeps later floor contacts from halting a walking
  // doll.
  isFirstFloor = false;
  localVelocity = Engine::Vector3(0);
  ApplyVelocity();
}

void RagdollMove::MoveTowardsTarget(const Engine::Vector3& position) {
  const Engine::Vector3 d = position - BodyPosition();
  const float length = glm::length(d);
  // The speed does not depend on the distance: with moveSpeed 5, offsets (3, 0, 4) and (6, 0, 8)
  // both give (3, 0, 4). The near check avoids a division by zero.
  localVelocity = length < kNearTarget ? Engine::Vector3(0) : d / length * moveSpeed;
  SetLookupToTarget(position);
}

void RagdollMove::MoveTowardsTarget(Engine::GameObject* target) {
  if (!target) return;
  MoveTowardsTarget(target->transform().position());
}

void RagdollMove::SetLookupToTarget(const Engine::Vector3& position) {
  Engine::Transform& t = rig ? rig->transform() : transform();
  const Engine::Vector3 d = position - t.position();
  const Engine::Quaternion q =
      glm::length(d) < kNearTarget ? Engine::IdentityRotation() : Engine::LookRotation(d, Engine::Vec3::up);
  const Engine::Quaternion current = t.rotation();
  // Only the heading is taken: the tilt of the body stays as it was.
  Engine::Quaternion turned(q.w, current.x, q.y, current.z);
  // Mixing parts of two quaternions breaks the unit length a rotation needs, so the result is
  // normalized, and one too close to zero is dropped.
  if (glm::length(turned) < Engine::Epsilon) return;
  turned = glm::normalize(turned);
  if (rig)
    rig->SetRotation(turned);
  else
    t.SetRotation(turned);
}

void RagdollMove::StopMove() {
  // Ignored until the first landing, so an item grabbed in the air does not halt the fall; Land
  // clears the velocity itself.
  if (isFirstFloor) return;
  localVelocity = Engine::Vector3(0);
}

void RagdollMove::SetControlRagdoll(std::shared_ptr<Orvik::Joystick::InputChannelSO> inputChannelSo) {
  _inputChannelSo = std::move(inputChannelSo);
  if (!_inputChannelSo) return;
  // The callback keeps a Ref and not a bare pointer, because the shared channel may outlive this
  // component.
  Engine::Ref<RagdollMove> self(this);
  _inputChannelSo->JoystickUpdate.Subscribe([self](Engine::Vector2 v) {
    if (RagdollMove* move = self.Get()) move->OnJoystickUpdate(v);
  });
}

void RagdollMove::OnJoystickUpdate(Engine::Vector2 newMoveDirection) {
  // Only long input is cut to length 1; a half push stays half. With moveSpeed 5, (0.5, 0) gives
  // speed 2.5, and (3, 4) becomes (0.6, 0.8) and gives 3 and 4.
  if (glm::length(newMoveDirection) >= 1) newMoveDirection = glm::normalize(newMoveDirection);
  localVelocity = Engine::Vector3(newMoveDirection.x * moveSpeed, 0, newMoveDirection.y * moveSpeed);
  // A released stick leaves the doll facing as it was, since a zero vector has no heading.
  if (localVelocity == Engine::Vector3(0)) return;
  const Engine::Quaternion q = Engine::LookRotation(Engine::Vector3(newMoveDirection.x, 0, newMoveDirection.y), Engine::Vec3::up);
  if (rig)
    rig->SetRotation(q);
  else
    transform().SetRotation(q);
}

ORVIK_REGISTER_COMPONENT(RagdollMove)

}  // namespace Orvik::Ragdoll
