/*
 * Ties one limb to its ragdoll. Collision callbacks store the contact and then pass it to the
 * owner, while the queries read the ragdoll's bone record or, without one, the components on the
 * limb's own object.
 */
#include "engine/ragdoll/LimbContactReporter.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/RagdollAnimator.h"

namespace Engine {

void LimbContactReporter::Initialize(RagdollAnimator* owner, int boneIndex) {
  owner_ = Ref<RagdollAnimator>(owner);
  boneIndex_ = boneIndex;
}

// Looked up on each call: the record lives in a vector that grows when a foot is registered, so
// don't keep the pointer.
const RagdollBone* LimbContactReporter::bone() const {
  RagdollAnimator* r = owner_.Get();
  if (!r || boneIndex_ < 0 || boneIndex_ >= static_cast<int>(r->allBones().size())) return nullptr;
  return &r->allBones()[static_cast<size_t>(boneIndex_)];
}

RigidBody* LimbContactReporter::body() const {
  if (const RagdollBone* b = bone()) return b->body.Get();
  return gameObject()->GetComponent<RigidBody>();
}

Joint* LimbContactReporter::joint() const {
  if (const RagdollBone* b = bone()) return b->joint.Get();
  return gameObject()->GetComponent<Joint>();
}

// The record comes first because the ragdoll can mark a bone broken whose joint is still whole.
bool LimbContactReporter::jointBroken() const {
  if (const RagdollBone* b = bone()) return b->broken;
  const Joint* j = joint();
  return j && j->broken();
}

bool LimbContactReporter::isHips() const {
  const RagdollBone* b = bone();
  return b && b->isHips();
}

void LimbContactReporter::OnCollisionEnter(const Collision& c) {
  // Stored before forwarding, so the receiver finds this contact in latestContact().
  latest_ = c;
  hasContact_ = true;
  if (RagdollAnimator* r = owner_.Get()) r->ForwardContact(*this, true);
}

void LimbContactReporter::OnCollisionExit(const Collision& c) {
  latest_ = c;
  // Stays true after the limb parts: it says a contact was recorded, not that one is going on.
  hasContact_ = true;
  if (RagdollAnimator* r = owner_.Get()) r->ForwardContact(*this, false);
}

void LimbContactReporter::ReportExplosion(const std::any& damage, float forceApply, float upwardsModifier) {
  if (RagdollAnimator* r = owner_.Get()) r->ForwardExplosion(*this, damage, forceApply, upwardsModifier);
}

}  // namespace Engine

ORVIK_REGISTER_COMPONENT(Engine::LimbContactReporter)
