#pragma once
#include <cstdint>

#include "engine/core/Fields.h"

namespace Orvik::Action {

// What sets an explosive off.
enum class ExplosiveMethod : int32_t {
  collisionEnter = 0,       // a contact begins
  collisionEnterTimer = 1,  // the timer, started by a contact
  remote = 2,               // ActiveExplosion
  timer = 3,                // the timer, started when it is created
  remoteTimer = 4,          // the timer, started by ActiveExplosion
  triggerEnter = 5,         // a body enters its trigger volume
  triggerEnterTime = 6,     // the timer, started by a trigger-volume entry
};

// How an explosive answers another explosion in reach.
enum class ExplosiveSpread : int32_t {
  none = 0,  // it is only pushed
  near = 1,  // it is set off
};

}  // namespace Orvik::Action

ORVIK_ENUM_NAMES(Orvik::Action::ExplosiveMethod, {Orvik::Action::ExplosiveMethod::collisionEnter, "collisionEnter"},
                 {Orvik::Action::ExplosiveMethod::collisionEnterTimer, "collisionEnterTimer"},
                 {Orvik::Action::ExplosiveMethod::remote, "remote"}, {Orvik::Action::ExplosiveMethod::timer, "timer"},
                 {Orvik::Action::ExplosiveMethod::remoteTimer, "remoteTimer"},
                 {Orvik::Action::ExplosiveMethod::triggerEnter, "triggerEnter"},
                 {Orvik::Action::ExplosiveMethod::triggerEnterTime, "triggerEnterTime"})
ORVIK_ENUM_NAMES(Orvik::Action::ExplosiveSpread, {Orvik::Action::ExplosiveSpread::none, "none"},
                 {Orvik::Action::ExplosiveSpread::near, "near"})
