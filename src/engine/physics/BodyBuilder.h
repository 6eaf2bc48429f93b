#pragma once

namespace Engine {

class RigidBody;

// Makes a body's Bullet side from its gathered colliders: one shape around the centre of
// mass (the collider itself when there is one at the centre, else a compound), mass and
// inertia shared out by volume, kinematic flags, continuous detection and the pose from the
// Transform. Velocities are kept, so a re-meshed body moves on unchanged. The body must be
// out of the Bullet world while this runs.
class BodyBuilder {
 public:
  static void Build(RigidBody& body);
};

}  // namespace Engine
