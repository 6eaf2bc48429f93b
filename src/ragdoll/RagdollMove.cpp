#include "ragdoll/RagdollMove.h"

namespace Orvik::Ragdoll {

ORVIK_REGISTER_COMPONENT(RagdollMove)

}  // namespace Orvik::Ragdoll
