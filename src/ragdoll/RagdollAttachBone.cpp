#include "ragdoll/RagdollAttachBone.h"

#include "ragdoll/ActionDragDoll.h"
#include "voxel/VoxelObject.h"

namespace Orvik::Helper {

void RagdollAttachBone::Awake() { origin_hp = hp_path; }
void RagdollAttachBone::Start() {}
void RagdollAttachBone::LateUpdate() {}
RagdollAttachBone* RagdollAttachBone::GetByID(const std::string& id_target) {
  auto it = dict_id.find(id_target);
  return it == dict_id.end() ? nullptr : it->second.Get();
}
void RagdollAttachBone::GenerateTargetUID() {}
float RagdollAttachBone::RecalculateDismember(Orvik::Controller::RagdollController*, float, const Engine::Vector3&,
                                              const Engine::Vector3&) {
  return dismemberAtPower;
}
void RagdollAttachBone::SetBoneBreak(Orvik::Controller::RagdollController*) {}
void RagdollAttachBone::RagdollCheckHpBreak(bool) {}
void RagdollAttachBone::SetBreakBoneWhenDead() {}
void RagdollAttachBone::SetNoneInteractableBone() {}
void RagdollAttachBone::FindBoneChildToBreak(Engine::GameObject*) {}

ORVIK_REGISTER_COMPONENT(RagdollAttachBone)

}  // namespace Orvik::Helper
