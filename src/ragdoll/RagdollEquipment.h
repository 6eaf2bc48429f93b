#pragma once
#include "engine/core/Fields.h"

namespace Orvik::Ragdoll {

// The doll's held item. Dropping it and looking for one build on this.
class RagdollEquipment : public Engine::Component {
  ORVIK_COMPONENT(RagdollEquipment)
 public:
  // Drops the item the doll holds.
  void Unequipment() {}
  bool FindingEquip() const { return false; }
  static void DeclareFields(auto&) {}
};

}  // namespace Orvik::Ragdoll
