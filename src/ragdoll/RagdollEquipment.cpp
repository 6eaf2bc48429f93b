#include "ragdoll/RagdollEquipment.h"

namespace Orvik::Ragdoll {

ORVIK_REGISTER_COMPONENT(RagdollEquipment)

}  // namespace Orvik::Ragdoll
