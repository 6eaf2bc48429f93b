/*
 * Catches the first fitting body that touches the hook and keeps the rope's length limit on
 * whichever body should carry it. A collision leads to Catch, which builds the joint, moves the
 * limit to the caught body and lets a doll go limp. FixedUpdate then watches that joint: once it
 * has broken or lost its body, the joint is removed and the limit returns to the hook, which can
 * catch again.
 */
#include "items/RopeHook.h"

#include "common/LayerGame.h"
#include "common/TagGame.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PointJoint.h"
#include "engine/physics/RigidBody.h"
#include "items/Rope.h"

namespace Orvik::Action {

ORVIK_REGISTER_COMPONENT(RopeHook)

bool RopeHook::IsHolding() const {
  const Engine::PointJoint* j = caught.Get();
  return j && !j->broken() && j->connectedBody();
}

bool RopeHook::Catch(Engine::RigidBody* body, const Engine::Vector3& point) {
  if (!body || IsHolding() || body->isKinematic()) return false;
  auto* own = gameObject()->GetComponent<Engine::RigidBody>();
  if (!own || own == body) return false;
  for (auto& r : ignore)
    if (r.Get() == body) return false;
  const int layer = body->gameObject()->layer();
  const bool doll = layer == Orvik::Utils::LayerGame::Ragdoll_path;
  const bool item = body->gameObject()->CompareTag(Orvik::Utils::TagGame::Item);
  if (!doll && !item) return false;
  // A joint that broke or lost its body stays in `caught` until FixedUpdate clears it. A new catch
  // can come first, and overwriting the reference alone would leave the old joint on the hook.
  if (Engine::PointJoint* old = caught.Get()) Engine::World::Destroy(old);
  auto* j = gameObject()->AddComponent<Engine::PointJoint>();
  j->solverIterations = solverIterations;
  j->SetAnchor(transform().InverseTransformPoint(point));
  j->SetConnectedBody(body);
  j->SetBreakForce(breakForce);
  caught = Engine::Ref<Engine::PointJoint>(j);
  // The limit gains the gap between hook and catch: a body caught 0.2 m from the hook's origin is
  // held 0.2 m beyond the rope's length.
  if (Rope* r = rope.Get()) r->HoldEndAt(body, point, glm::length(point - transform().position()));
  Rope::LetDollHang(body);
  return true;
}

void RopeHook::OnCollisionEnter(const Engine::Collision& collision) {
  if (IsHolding() || !collision.rigidbody) return;
  const Engine::Vector3 at = collision.contacts.empty() ? transform().position() : collision.contacts.front().point;
  Catch(collision.rigidbody, at);
}

void RopeHook::FixedUpdate() {
  auto* own = gameObject()->GetComponent<Engine::RigidBody>();
  // A caught body that went away would leave the joint holding the hook to a point in the air.
  Engine::PointJoint* j = caught.Get();
  if (j && (!j->connectedBody() || j->broken())) {
    j->SetEnabled(false);
    Engine::World::Destroy(j);
    caught.Reset();
    if (Rope* r = rope.Get()) r->HoldEndAt(own, transform().position(), 0);
    return;
  }
  if (j) Rope::LetDollHang(j->connectedBody());
}

}  // namespace Orvik::Action
