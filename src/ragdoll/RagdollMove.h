#pragma once
#include "engine/core/Fields.h"

namespace Orvik::Ragdoll {

// The body that moves the doll about and that items aim at.
class RagdollMove : public Engine::Component {
  ORVIK_COMPONENT(RagdollMove)
 public:
  static void DeclareFields(auto&) {}
};

}  // namespace Orvik::Ragdoll
