#include "ragdoll/ActionRagdollDamageReciver.h"

namespace Orvik::Action::Receiver {

ORVIK_REGISTER_COMPONENT(ActionRagdollDamageReciver)

}  // namespace Orvik::Action::Receiver
