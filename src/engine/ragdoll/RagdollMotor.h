#pragma once
#include "engine/core/Math.h"

class btRigidBody;

namespace Engine {

// The pulls that make a ragdoll follow its animation, each one an implicit damped spring
// worked out as the velocity change it gives in one step, so it stays stable however stiff
// it is set. Stiffness is given per unit of inertia (the square of the natural frequency,
// 1/s^2); damping is critical.
class RagdollMotor {
 public:
  // A muscle: turns `child` relative to `parent` toward the relative rotation `target`
  // (child in parent's frame), pushing the two apart equally, as a joint's own motor does.
  // `relax` (0..1) scales the correction where a bone shares its parent with siblings.
  // `inertia` is what the muscle turns: the limb and everything hanging from it, about the
  // joint (0: the child body's own).
  static void Muscle(btRigidBody& child, btRigidBody& parent, const Quaternion& childRotation,
                     const Quaternion& parentRotation, const Quaternion& target, float stiffness, float dt,
                     float relax, float inertia = 0);
  // A pin: pulls a body's rotation toward a world rotation; `inertia` as for a muscle.
  static void PinRotation(btRigidBody& body, const Quaternion& rotation, const Quaternion& target, float stiffness,
                          float dt, float inertia = 0);
  // A pin: pulls the point `position` of a body toward `target` moving at `targetVelocity`;
  // `mass` is what it carries (0: the body's own), `lift` an upward push (N) given with it.
  static void PinPosition(btRigidBody& body, const Vector3& position, const Vector3& target,
                          const Vector3& targetVelocity, float stiffness, float dt, float mass = 0, float lift = 0);
  // Rotation from `from` to `to` as axis times angle (radians), the short way round.
  static Vector3 RotationError(const Quaternion& from, const Quaternion& to);
  // The velocity an implicit critically damped spring of that stiffness leaves after dt.
  static Vector3 SpringVelocity(const Vector3& error, const Vector3& velocity, float stiffness, float dt);
};

}  // namespace Engine
