#pragma once
#include "engine/core/Fields.h"

namespace Engine {
class Collider;
class LimbContactReporter;
}  // namespace Engine
namespace Orvik::Action::Receiver {
class ActionRagdollDamageReciver;
}

namespace Orvik::Helper {

// The numbers of a trap volume on a machine or in the scenery. `is_active` means the trap has
// fired; its machine clears it to re-arm it.
class TriggerAction : public Engine::Component {
  ORVIK_COMPONENT(TriggerAction)
 public:
  bool is_active = false;
  float damage_action = 10;
  float damage_per_sec = 0;
  float force_apply = 0;
  Engine::Vector3 direction_force{0};
  bool free_fall = false;

  static void DeclareFields(auto& f) {
    using T = TriggerAction;
    f("is_active", &T::is_active)("damage_action", &T::damage_action)("damage_per_sec", &T::damage_per_sec)(
        "force_apply", &T::force_apply)("direction_force", &T::direction_force)("free_fall", &T::free_fall);
  }

  // The unit direction from one point to another, zero when they (nearly) coincide.
  static Engine::Vector3 Direction(const Engine::Vector3& from, const Engine::Vector3& to);
  // The bone's contact reporter: on the collider's object, or on its body's for a collider
  // that rides on another bone (a hand).
  static Engine::LimbContactReporter* ReporterOf(Engine::Collider& collider);
  // The receiver of the doll the reporter's bone belongs to, through the bone's drag handle.
  static Orvik::Action::Receiver::ActionRagdollDamageReciver* ReceiverOf(Engine::LimbContactReporter* reporter);
};

}  // namespace Orvik::Helper
