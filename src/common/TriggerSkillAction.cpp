/*
 * Spawns the effect template at the hit point with no rotation, under the sandbox container, which
 * is null when no host is registered.
 */
#include "common/TriggerSkillAction.h"

#include "common/SandboxScene.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"

namespace Orvik::Action {

ORVIK_REGISTER_COMPONENT(TriggerSkillAction)

Engine::GameObject* TriggerSkillAction::CreateSkill(const Engine::Vector3& pointHit) {
  if (particalSkill.empty()) return nullptr;
  Engine::GameObject* copy = Engine::Templates::Instantiate(particalSkill, Orvik::Utils::SandboxScene::Container(),
                                                            pointHit, Engine::Quaternion(1, 0, 0, 0));
  // Set after instantiation, so it replaces the local scale the copy came with.
  if (copy) copy->transform().SetLocalScale(Engine::Vector3(1));
  return copy;
}

}  // namespace Orvik::Action
