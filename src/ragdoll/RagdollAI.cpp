#include "ragdoll/RagdollAI.h"

namespace Orvik::Ragdoll {

ORVIK_REGISTER_COMPONENT(RagdollAI)

}  // namespace Orvik::Ragdoll
