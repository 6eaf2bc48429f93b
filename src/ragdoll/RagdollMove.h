#pragma once
#include "engine/core/Fields.h"

namespace Orvik::Ragdoll {

// The body that moves the doll about and that items aim at.
class RagdollMove : public Engine::Component {
  ORVIK_COMPONENT(RagdollMove)
 public:
  // Whether the standing doll should show its walk; movement sets it once it moves dolls.
  bool IsSetAnimWalk() const { return false; }
  static void DeclareFields(auto&) {}
};

}  // namespace Orvik::Ragdoll
