#pragma once
#include "engine/physics/PhysicsTypes.h"

namespace Engine {

// Surface of a collider. Bullet has one friction coefficient per contact, so the sliding
// (dynamic) friction is the one used; the static value is kept for data that carries it.
struct PhysicsMaterial {
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.0f;
  PhysicsMaterialCombine frictionCombine = PhysicsMaterialCombine::Average;
  PhysicsMaterialCombine bounceCombine = PhysicsMaterialCombine::Average;

  static void DeclareFields(auto& f) {
    f("dynamicFriction", &PhysicsMaterial::dynamicFriction)("staticFriction", &PhysicsMaterial::staticFriction)(
        "bounciness", &PhysicsMaterial::bounciness)("frictionCombine", &PhysicsMaterial::frictionCombine)(
        "bounceCombine", &PhysicsMaterial::bounceCombine);
  }

  // The value two touching materials share.
  static float Combine(float a, PhysicsMaterialCombine ma, float b, PhysicsMaterialCombine mb);
};

}  // namespace Engine
