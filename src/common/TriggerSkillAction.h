#pragma once
#include <string>

#include "engine/core/Fields.h"

namespace Orvik::Action {

// Sits on a blade: where it strikes a doll, the blade's own particle effect is spawned.
class TriggerSkillAction : public Engine::Component {
  ORVIK_COMPONENT(TriggerSkillAction)

 public:
  std::string particalSkill;  // template of the effect

  static void DeclareFields(auto& f) { f("particalSkill", &TriggerSkillAction::particalSkill); }

  // Returns the effect made, or null without a template.
  Engine::GameObject* CreateSkill(const Engine::Vector3& pointHit);
};

}  // namespace Orvik::Action
