/*
 * Passes what touches one link on to its rope, with the link's index: blade contacts go to CutNear
 * and fire to Burn. The link parts nothing itself, and without a rope it ignores all three events.
 */
#include "items/RopeSegment.h"

#include "common/LayerGame.h"
#include "common/TagGame.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "items/Rope.h"

namespace Orvik::Action {

ORVIK_REGISTER_COMPONENT(RopeSegment)

bool RopeSegment::Cuts(const Engine::GameObject& other) {
  return other.CompareTag(Orvik::Utils::TagGame::Stabbing) || other.layer() == Orvik::Utils::LayerGame::Stabbing;
}

void RopeSegment::OnCollisionEnter(const Engine::Collision& collision) {
  Rope* r = rope.Get();
  if (!r || !collision.gameObject || !Cuts(*collision.gameObject)) return;
  const Engine::Vector3 at = collision.contacts.empty() ? transform().position() : collision.contacts.front().point;
  r->CutNear(index, at);
}

void RopeSegment::OnTriggerEnter(Engine::Collider& other) {
  Rope* r = rope.Get();
  if (!r || !other.gameObject() || !Cuts(*other.gameObject())) return;
  // A trigger reports no contact points, so the position of the blade's object decides which
  // neighbouring joint is nearer.
  r->CutNear(index, other.transform().position());
}

void RopeSegment::OnFireParticles() {
  if (Rope* r = rope.Get()) r->Burn(index);
}

}  // namespace Orvik::Action
