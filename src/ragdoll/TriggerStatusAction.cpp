/*
 * Passes the touch of fire particles on to what they hit. An object off the doll layer gets its
 * fuse lit if it has one, while a doll bone takes the flame status through its attachment, once
 * per Flame row and pass.
 */
#include "ragdoll/TriggerStatusAction.h"

#include <algorithm>

#include "common/IgnitedByFire.h"
#include "common/LayerGame.h"
#include "common/SandboxScene.h"
#include "engine/core/GameObject.h"
#include "ragdoll/DraggerDoll.h"
#include "ragdoll/RagdollAttachBone.h"

namespace Orvik::Helper {

ORVIK_REGISTER_COMPONENT(TriggerStatusAction)

Engine::ParticleSystem* TriggerStatusAction::Particles() {
  if (!particles_) {
    particles_ = gameObject()->GetComponent<Engine::ParticleSystem>();
    if (!particles_) particles_ = gameObject()->GetComponentInChildren<Engine::ParticleSystem>(true);
  }
  return particles_.Get();
}

void TriggerStatusAction::OnParticleCollision(Engine::GameObject& other) {
  Engine::ParticleSystem* ps = Particles();
  const int events = ps ? ps->GetCollisionEvents(other, collisionEvents_) : 0;
  // The callback itself proves a touch, so no recorded events still count as one pass, while a
  // burst of five counts as two.
  const int passes = std::clamp(events, 1, 2);
  if (other.layer() != Orvik::Utils::LayerGame::Ragdoll_path) {
    for (auto* c : other.GetComponents<Engine::Component>())
      if (auto* fuse = dynamic_cast<Orvik::Action::IgnitedByFire*>(c)) {
        // Only the first fuse found on the object is told.
        fuse->OnFireParticles();
        break;
      }
    return;
  }
  auto* bone = other.GetComponent<Orvik::Action::DraggerDoll>();
  RagdollAttachBone* attach = bone ? bone->GetAttachBone() : nullptr;
  if (!attach) return;
  for (int pass = 0; pass < passes; ++pass)
    for (const StatusTriggerData& row : dataTriggerAction) {
      if (row.effect_Type != Effect_Type::Flame) continue;
      Engine::MaterialPtr m = Orvik::Utils::SandboxScene::StatusMaterial(Orvik::Data::Projectiles_Type::Flame);
      // Without a flame material the row is skipped whole, its damage included.
      if (!m) continue;
      attach->ApplyDamageStatus(bone->GetRagdoll(), 0, row.damagePerSec, m, Effect_Type::Flame);
    }
}

}  // namespace Orvik::Helper
