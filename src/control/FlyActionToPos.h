#pragma once
#include "engine/core/Fields.h"

namespace Engine {
class RigidBody;
}

namespace Orvik::Helper {

// Flying things: climb at localVelocity up to max_pos_Y, then (with delay_fly_max) wander at
// the same speed in random level directions, turning away from obstacles and from behind the
// sandbox's shallowest item marker.
class FlyActionToPos : public Engine::Component {
  ORVIK_COMPONENT(FlyActionToPos)
 public:
  float max_pos_Y = 0;
  Engine::Vector3 localVelocity{0};
  Engine::Ref<Engine::RigidBody> rig;
  bool fly_random_pos = false;
  float randomPosRange = 10;
  float minDelay = 7;
  float maxDelay = 8;
  float flyTimer = 0;
  float flyDelay = 0;
  bool delay_fly_max = false;

  static void DeclareFields(auto& f) {
    f("max_pos_Y", &FlyActionToPos::max_pos_Y)("localVelocity", &FlyActionToPos::localVelocity)(
        "rig", &FlyActionToPos::rig)("fly_random_pos", &FlyActionToPos::fly_random_pos)(
        "randomPosRange", &FlyActionToPos::randomPosRange)("minDelay", &FlyActionToPos::minDelay)(
        "maxDelay", &FlyActionToPos::maxDelay)("flyTimer", &FlyActionToPos::flyTimer)(
        "flyDelay", &FlyActionToPos::flyDelay)("delay_fly_max", &FlyActionToPos::delay_fly_max);
  }

  void Start() override;
  void Update() override;

  // A new level direction at the current speed, bent away from what the ray ahead meets.
  void PickDirection();

 private:
  Engine::Vector3 WanderVelocity(const Engine::Vector3& direction) const;
};

}  // namespace Orvik::Helper
