#pragma once
#include "engine/core/Fields.h"

namespace Orvik::Action::Receiver {

// Turns what hits a doll into damage. For now it only carries the recent-hit flag the posture
// reads; hits arrive with the damage model.
class ActionRagdollDamageReciver : public Engine::Component {
  ORVIK_COMPONENT(ActionRagdollDamageReciver)
 public:
  bool isGetDamage = false;  // hit within the last few seconds: the doll stays down

  static void DeclareFields(auto& f) { f("isGetDamage", &ActionRagdollDamageReciver::isGetDamage); }
};

}  // namespace Orvik::Action::Receiver
