#pragma once
// Small value types shared by the physics components.
#include <cstdint>

#include "engine/core/Fields.h"

namespace Engine {

// How AddForce and AddTorque treat their argument.
enum class ForceMode {
  Force,           // newtons: scaled by the step and divided by the mass
  Acceleration,    // m/s^2: scaled by the step, mass ignored
  Impulse,         // N*s: divided by the mass
  VelocityChange,  // m/s: applied as is
};

// Per-axis freezes of a body (world axes), combinable as bit flags.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
  FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
  FreezeAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4) | (1 << 5) | (1 << 6),
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
inline RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<int>(a) & static_cast<int>(RigidbodyConstraints::FreezeAll));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

// Whether the transform shows the pose of the last step or one blended toward the next.
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

// Continuous modes sweep the body between steps so small fast bodies do not tunnel.
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// How two materials' friction or bounciness combine (the higher-ranked mode wins:
// Maximum > Multiply > Minimum > Average).
enum class PhysicsMaterialCombine { Average, Minimum, Multiply, Maximum };

}  // namespace Engine

ORVIK_ENUM_NAMES(Engine::ForceMode, {Engine::ForceMode::Force, "Force"},
                 {Engine::ForceMode::Acceleration, "Acceleration"}, {Engine::ForceMode::Impulse, "Impulse"},
                 {Engine::ForceMode::VelocityChange, "VelocityChange"})
ORVIK_ENUM_NAMES(Engine::RigidbodyConstraints, {Engine::RigidbodyConstraints::None, "None"},
                 {Engine::RigidbodyConstraints::FreezePositionX, "FreezePositionX"},
                 {Engine::RigidbodyConstraints::FreezePositionY, "FreezePositionY"},
                 {Engine::RigidbodyConstraints::FreezePositionZ, "FreezePositionZ"},
                 {Engine::RigidbodyConstraints::FreezeRotationX, "FreezeRotationX"},
                 {Engine::RigidbodyConstraints::FreezeRotationY, "FreezeRotationY"},
                 {Engine::RigidbodyConstraints::FreezeRotationZ, "FreezeRotationZ"},
                 {Engine::RigidbodyConstraints::FreezePosition, "FreezePosition"},
                 {Engine::RigidbodyConstraints::FreezeRotation, "FreezeRotation"},
                 {Engine::RigidbodyConstraints::FreezeAll, "FreezeAll"})
ORVIK_ENUM_NAMES(Engine::RigidbodyInterpolation, {Engine::RigidbodyInterpolation::None, "None"},
                 {Engine::RigidbodyInterpolation::Interpolate, "Interpolate"},
                 {Engine::RigidbodyInterpolation::Extrapolate, "Extrapolate"})
ORVIK_ENUM_NAMES(Engine::CollisionDetectionMode, {Engine::CollisionDetectionMode::Discrete, "Discrete"},
                 {Engine::CollisionDetectionMode::Continuous, "Continuous"},
                 {Engine::CollisionDetectionMode::ContinuousDynamic, "ContinuousDynamic"},
                 {Engine::CollisionDetectionMode::ContinuousSpeculative, "ContinuousSpeculative"})
ORVIK_ENUM_NAMES(Engine::PhysicsMaterialCombine, {Engine::PhysicsMaterialCombine::Average, "Average"},
                 {Engine::PhysicsMaterialCombine::Minimum, "Minimum"},
                 {Engine::PhysicsMaterialCombine::Multiply, "Multiply"},
                 {Engine::PhysicsMaterialCombine::Maximum, "Maximum"})
