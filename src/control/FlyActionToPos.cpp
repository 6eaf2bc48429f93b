/*
 * Steers a rigid body in two phases: it climbs at localVelocity until max_pos_Y, then wanders
 * horizontally at the same speed. fly_random_pos marks the current phase, and delay_fly_max
 * remembers from Start that wandering was asked for; without it the body is just held at the
 * height. While wandering, a new direction is picked when a random delay runs out or the object's
 * z is not beyond the depth marker's.
 */
#include "control/FlyActionToPos.h"

#include "control/GameController.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"

namespace Orvik::Helper {

namespace {

// The sandbox's shallowest-item marker, when a sandbox scene is loaded.
Engine::GameObject* MinDepthMarker() {
  Controller::GameController* game = Controller::GameController::Get();
  return game ? game->minDepthItem.Get() : nullptr;
}

}  // namespace

void FlyActionToPos::Start() {
  rig = GetComponent<Engine::RigidBody>();
  if (fly_random_pos) {
    // Climb first; wander once the height is reached.
    fly_random_pos = false;
    delay_fly_max = true;
    flyDelay = Engine::Random::Range(minDelay, maxDelay);
    flyTimer = 0;
  }
}

void FlyActionToPos::Update() {
  Engine::RigidBody* body = rig.Get();
  if (!body) return;
  if (!fly_random_pos) {
    // Checked every frame, so an object that is not wandering climbs again if it sinks below the
    // height.
    if (transform().position().y < max_pos_Y) {
      body->SetVelocity(localVelocity);
    } else {
      body->SetVelocity(Engine::Vector3(0));
      if (delay_fly_max) fly_random_pos = true;
    }
    return;
  }
  flyTimer += Engine::Time::deltaTime();
  if (flyTimer >= flyDelay) {
    flyDelay = Engine::Random::Range(minDelay, maxDelay);
    flyTimer = 0;
    PickDirection();
  } else if (Engine::GameObject* marker = MinDepthMarker();
             marker && marker->transform().position().z >= transform().position().z) {
    // The timer is not reset here, so a new direction is drawn each frame until the object is past
    // the marker.
    PickDirection();
  }
}

void FlyActionToPos::PickDirection() {
  Engine::RigidBody* body = rig.Get();
  if (!body) return;
  const float dx = Engine::Random::Range(-randomPosRange, randomPosRange);
  const float dz = Engine::Random::Range(-randomPosRange, randomPosRange);
  Engine::Vector3 d = Engine::Normalized(Engine::Vector3(dx, 0, dz));
  const Engine::Vector3 own = transform().position();
  // The ray covers one frame of travel: at speed 3 and 0.02 seconds it is 0.06 units long.
  const float reach = glm::length(localVelocity) * Engine::Time::deltaTime();
  Engine::RaycastHit hit;
  if (glm::dot(d, d) > 0 && Engine::Physics::Raycast(own, d, &hit, reach)) {
    // Aim for a point short of the obstacle, which turns the flight away from it.
    d = Engine::Normalized(hit.point - 2.0f * d - own);
    // A hit 0.06 along d leaves -1.94 d before normalising, so the flight reverses. Clearing y
    // keeps it level.
    d.y = 0;
  }
  body->SetVelocity(WanderVelocity(d));
}

Engine::Vector3 FlyActionToPos::WanderVelocity(const Engine::Vector3& direction) const {
  // The full length counts, climb included: a localVelocity of (0, 3, 0) wanders at speed 3.
  const float s = glm::length(localVelocity);
  return Engine::Vector3(direction.x * s, 0, direction.z * s);
}

ORVIK_REGISTER_COMPONENT(FlyActionToPos)

}  // namespace Orvik::Helper
