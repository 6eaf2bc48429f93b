#include "ragdoll/RagdollAnimTrigger.h"

namespace Orvik::Ragdoll {

ORVIK_REGISTER_COMPONENT(RagdollAnimTrigger)

}  // namespace Orvik::Ragdoll
