#pragma once
#include "engine/core/Fields.h"

namespace Orvik::Ragdoll {

// Starts the doll's attack and reaction animations.
class RagdollAnimTrigger : public Engine::Component {
  ORVIK_COMPONENT(RagdollAnimTrigger)
 public:
  static void DeclareFields(auto&) {}
};

}  // namespace Orvik::Ragdoll
