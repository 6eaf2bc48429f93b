#include "ragdoll/ActionDragDoll.h"

#include "engine/ragdoll/RagdollAnimator.h"
#include "items/DraggerDoll.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ragdoll/RagdollController.h"

namespace Orvik::Action {

void ActionDragDoll::Start() {}
void ActionDragDoll::Update() {}
Engine::Routine ActionDragDoll::InitAction() { co_return; }
void ActionDragDoll::CheckGetUp() {}
void ActionDragDoll::AutoGetUpCode(float) {}
void ActionDragDoll::StopComputeAutoGetUp() {}
void ActionDragDoll::SetDead() {}
void ActionDragDoll::DestroyAllPath() {}
Engine::GameObject* ActionDragDoll::GetBoneByAttach(const Engine::GameObject*) const { return nullptr; }
Orvik::Helper::RagdollAttachBone* ActionDragDoll::GetAttachById(const std::string&) const { return nullptr; }
Engine::GameObject* ActionDragDoll::GetBoneAliveNearest(const Engine::Vector3&) const { return nullptr; }
std::vector<DraggerDoll*> ActionDragDoll::GetBoneAttack() const { return {}; }
bool ActionDragDoll::IsFalling() const { return false; }
Engine::GameObject* ActionDragDoll::GetRootBone() const { return nullptr; }
void ActionDragDoll::SetAnimIdle() {}
void ActionDragDoll::SetAnimWalk() {}
void ActionDragDoll::SetAnimBurn() {}
void ActionDragDoll::SetAnimShoot() {}
void ActionDragDoll::SetAnimImpact() {}
void ActionDragDoll::SetAnimHandAtk() {}
void ActionDragDoll::ResetValueAnim() {}

ORVIK_REGISTER_COMPONENT(ActionDragDoll)

}  // namespace Orvik::Action
