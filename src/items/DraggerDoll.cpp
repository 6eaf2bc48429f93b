/*
 * Ties a drag handle to one bone of a ragdoll and answers questions about that bone. Initialize
 * stores the owner, its ragdoll, the bone index and the attach point, which the getters then read.
 * The drag operations have empty bodies here.
 */
#include "items/DraggerDoll.h"

#include "engine/core/World.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ragdoll/RagdollController.h"

namespace Orvik::Action {

void DraggerDoll::Start() { lstDragger.emplace_back(gameObject()); }
void DraggerDoll::Initialize(ActionDragDoll* ragdollCatchDrag, int ragdollBone, Orvik::Helper::RagdollAttachBone* boneAttach) {
  Parent = ragdollCatchDrag;
  ragdoll = ragdollCatchDrag ? ragdollCatchDrag->ragdoll : nullptr;
  attachBoneFind = boneAttach;
  boneIndex = ragdollBone;
}
// A ragdoll_id of "7" on an object named "Head" gives "7_Head".
std::string DraggerDoll::GetIdBone() const { return ragdoll_id + "_" + gameObject()->name(); }
Orvik::Helper::RagdollAttachBone* DraggerDoll::GetAttachBone() {
  // The attach point handed to Initialize wins. Without one it is looked up by id and kept; a
  // failed lookup is tried again on the next call.
  if (!attachBoneFind) attachBoneFind = Orvik::Helper::RagdollAttachBone::GetByID(GetIdBone());
  return attachBoneFind.Get();
}
bool DraggerDoll::IsAvaiable() {
  Orvik::Helper::RagdollAttachBone* a = GetAttachBone();
  return a && a->is_avaiable_voxel && !a->is_dead;
}
const Engine::RagdollBone* DraggerDoll::GetBone() const {
  // The sign is tested before the cast to size_t, which would turn -1 into a huge index. With 15
  // bones, index 14 is the last valid one and 15 gives null.
  if (!ragdoll || boneIndex < 0 || boneIndex >= static_cast<int>(ragdoll->allBones().size())) return nullptr;
  return &ragdoll->allBones()[static_cast<size_t>(boneIndex)];
}
void DraggerDoll::OnBeginDrag(const Engine::RaycastHit&, const Engine::Vector3&) {}
void DraggerDoll::OnDragging(const Engine::Vector3&, const Engine::RaycastHit&, bool) {}
void DraggerDoll::OnEndDrag(const Engine::Vector3&) {}
Engine::Vector3 DraggerDoll::GetLocalAnchor() { return Engine::Vector3(0); }
void DraggerDoll::OnStopMove() {}
void DraggerDoll::StartDrag(const Engine::RaycastHit&, const Engine::Vector3&) {}
void DraggerDoll::SetupDraggerJoint(Engine::GameObject*, const Engine::Vector3&) {}
void DraggerDoll::AddSpringJoint(Engine::GameObject*) {}
void DraggerDoll::OnDraggingGravityGun(const Engine::Vector3&) {}
void DraggerDoll::SetDefaultProperty() {}
void DraggerDoll::OnPropertyChange(Orvik::Data::Type_Change, float, float) {}

void DraggerDoll::CleanAll() {
  for (auto& o : lstDragger)
    if (auto* obj = o.Get()) Engine::World::Destroy(obj);
}

Orvik::Controller::RagdollController* DraggerDoll::GetRagdoll() const {
  // The doll is searched for among the parents on each call, so a handle moved to another doll
  // reports the new one.
  return gameObject()->GetComponentInParent<Orvik::Controller::RagdollController>();
}

ORVIK_REGISTER_COMPONENT(DraggerDoll)

}  // namespace Orvik::Action
