#pragma once
#include "engine/physics/PhysicsTypes.h"
#include "items/PowerAction.h"

namespace Engine {
class Collider;
}

namespace Orvik::Power {

// The pull shared by the tornado and the black hole: a doll bone inside the volume is let go
// limp and pushed toward the centre and round it. Only doll bones (a collider with a limb
// reporter) are moved; returns whether `other` was one. `damping` (per second, 0 for none) takes
// speed out of the bone, so a pull that also turns it round does not fling it out of reach.
bool ApplyWhirl(const Engine::Vector3& centre, Engine::Collider& other, float forceApply, Engine::ForceMode mode,
                float upwardForce, float damping = 0);
// The whirl's horizontal parts at `position`: toward the centre, and the tangent round it.
void WhirlDirections(const Engine::Vector3& position, const Engine::Vector3& centre, Engine::Vector3& toCentre,
                     Engine::Vector3& tangent);

// Spins the doll bones in its volume round its centre and lifts them.
class PowerTornado : public PowerAction {
  ORVIK_COMPONENT(PowerTornado)
 public:
  float upwardForce = 10;
  float forceApply = 10;
  Engine::ForceMode forceMode = Engine::ForceMode::Force;

  static void DeclareFields(auto& f) {
    PowerAction::DeclareFields(f);
    f("upwardForce", &PowerTornado::upwardForce)("forceApply", &PowerTornado::forceApply)("forceMode",
                                                                                          &PowerTornado::forceMode);
  }

  void OnTriggerStay(Engine::Collider& other) override;
};

}  // namespace Orvik::Power
