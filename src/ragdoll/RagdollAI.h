#pragma once
#include "engine/core/Fields.h"

namespace Orvik::Ragdoll {

// The doll's own behaviour, finding targets and attacking on its own.
class RagdollAI : public Engine::Component {
  ORVIK_COMPONENT(RagdollAI)
 public:
  static void DeclareFields(auto&) {}
};

}  // namespace Orvik::Ragdoll
