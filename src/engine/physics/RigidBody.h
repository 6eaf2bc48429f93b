#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/physics/PhysicsTypes.h"

class btRigidBody;
class btCompoundShape;
class btCollisionShape;

namespace Engine {

class Collider;
class Joint;

// A simulated body. It gathers the colliders of its object and of descendants that have no
// body of their own into one shape, and writes its pose to the Transform after each physics
// step; moving the Transform from game code teleports it (a kinematic body is swept there, so
// it pushes what it meets). Velocities are in world space, angular velocity in radians/s.
class RigidBody : public Component {
  ORVIK_COMPONENT(RigidBody)
 public:
  RigidBody();
  ~RigidBody() override;

  float mass() const { return mass_; }
  void SetMass(float mass);
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints constraints);
  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation mode) { interpolation_ = mode; }
  CollisionDetectionMode collisionDetectionMode() const { return collisionMode_; }
  void SetCollisionDetectionMode(CollisionDetectionMode mode);
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float radiansPerSecond);
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool detect);
  // Kinetic energy per unit mass below which the body may fall asleep.
  float sleepThreshold() const { return sleepThreshold_; }
  void SetSleepThreshold(float threshold);

  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(const Vector3& w);
  // Velocity of the body at a world point (linear plus angular part).
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;

  // The simulated pose of the object (the Transform may show an interpolated one).
  Vector3 position() const;
  Quaternion rotation() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& r);
  // Moves a kinematic body during the next step (it sweeps, pushing bodies on the way);
  // a dynamic body is placed there.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& r);

  // Centre of mass: automatic from the colliders unless set (local to the object).
  Vector3 centerOfMass() const { return centerOfMass_; }
  void SetCenterOfMass(const Vector3& local);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;
  Vector3 inertiaTensor() const;  // diagonal, in the object's frame

  // A body only its owner moves, by setting its velocity and place (a doll's walking root):
  // forces and torques of every mode, explosions included, leave it alone.
  bool ignoresForces() const { return ignoresForces_; }
  void SetIgnoresForces(bool ignore) { ignoresForces_ = ignore; }

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPosition, ForceMode mode = ForceMode::Force);
  // Falls off linearly from `position` to `radius` (0: no falloff), measured to the body's
  // nearest surface point, where it acts; pushes away from `position` lowered by
  // `upwardsModifier`.
  void AddExplosionForce(float explosionForce, const Vector3& position, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);
  // The point of the body's colliders' world bounds nearest to `point`.
  Vector3 ClosestPointOnBounds(const Vector3& point) const;
  // The point of the body's colliders nearest to `point` (the point itself when inside).
  Vector3 ClosestSurfacePoint(const Vector3& point) const;
  // Re-gathers the colliders at the next step; call it after moving a child collider
  // relative to the body (its own changes, scale and meshes are noticed by themselves).
  void RebuildShape();

  // Contacts between this body and `other` are skipped (a held tool and the hand's own arm),
  // or allowed again.
  void IgnoreCollision(RigidBody& other, bool ignore);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // Colliders gathered into this body at the last rebuild.
  const std::vector<Collider*>& colliders() const { return colliders_; }

  static void DeclareFields(auto& f) {
    using R = RigidBody;
    f.template Property<float>("mass", [](const R& r) { return r.mass_; }, [](R& r, float v) { r.SetMass(v); });
    f.template Property<float>("drag", [](const R& r) { return r.drag_; }, [](R& r, float v) { r.SetDrag(v); });
    f.template Property<float>("angularDrag", [](const R& r) { return r.angularDrag_; },
                               [](R& r, float v) { r.SetAngularDrag(v); });
    f.template Property<bool>("useGravity", [](const R& r) { return r.useGravity_; },
                              [](R& r, bool v) { r.SetUseGravity(v); });
    f.template Property<bool>("isKinematic", [](const R& r) { return r.isKinematic_; },
                              [](R& r, bool v) { r.SetKinematic(v); });
    f.template Property<RigidbodyConstraints>("constraints", [](const R& r) { return r.constraints_; },
                                              [](R& r, RigidbodyConstraints v) { r.SetConstraints(v); });
    f.template Property<RigidbodyInterpolation>("interpolation", [](const R& r) { return r.interpolation_; },
                                                [](R& r, RigidbodyInterpolation v) { r.SetInterpolation(v); });
    f.template Property<CollisionDetectionMode>("collisionDetectionMode", [](const R& r) { return r.collisionMode_; },
                                                [](R& r, CollisionDetectionMode v) { r.SetCollisionDetectionMode(v); });
    f.template Property<float>("maxAngularVelocity", [](const R& r) { return r.maxAngularVelocity_; },
                               [](R& r, float v) { r.SetMaxAngularVelocity(v); });
    f.template Property<Vector3>("velocity", [](const R& r) { return r.velocity(); },
                                 [](R& r, const Vector3& v) { r.SetVelocity(v); });
    f.template Property<Vector3>("angularVelocity", [](const R& r) { return r.angularVelocity(); },
                                 [](R& r, const Vector3& v) { r.SetAngularVelocity(v); });
  }

  void OnEnable() override;
  void OnDisable() override;

  // ---- used by the physics world and joints
  btRigidBody* handle() const { return body_.get(); }
  // Bumped whenever the body's frame (centre of mass) is rebuilt; joints re-anchor on change.
  uint64_t generation() const { return generation_; }
  // Object pose -> body (centre of mass) pose offset, in the object's frame.
  Vector3 comOffset() const { return comOffset_; }

 private:
  friend class PhysicsWorld;
  friend class BodyBuilder;
  friend class ContactDispatcher;
  friend class Joint;
  void ApplyMaterialState();  // damping, factors, gravity, flags onto the Bullet body
  bool CheckFinite(const Vector3& v, const char* what) const;

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  CollisionDetectionMode collisionMode_ = CollisionDetectionMode::Discrete;
  float maxAngularVelocity_ = 50.0f;
  bool detectCollisions_ = true;
  bool ignoresForces_ = false;
  float sleepThreshold_ = 0.005f;
  Vector3 centerOfMass_{0};
  bool customCenterOfMass_ = false;

  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btCollisionShape> emptyShape_;
  std::vector<Collider*> colliders_;
  Vector3 comOffset_{0};
  Vector3 inertia_{1};
  uint64_t generation_ = 0;

  // World bookkeeping.
  bool registered_ = false;
  size_t slot_ = 0;                  // index in the world's body list while registered
  std::vector<Collider*> attached_;  // every collider whose body this is, triggers included
  std::vector<Joint*> joints_;       // joints whose Bullet side uses this body
  bool inWorld_ = false;
  bool dirty_ = true;         // shape, mass or flags need a rebuild
  bool queued_ = false;
  int layer_ = -1;
  uint64_t stamp_ = ~0ull;    // transform stamp after our last write
  uint64_t interpStamp_ = ~0ull;
  bool hasMoveTarget_ = false;
  bool movedThisStep_ = false;
  bool poseChanged_ = false;  // the last step moved it
  int depth_ = 0;             // depth in the object tree, for writing parents first
  Vector3 movePosition_{0};
  Quaternion moveRotation_{1, 0, 0, 0};
  Vector3 prevPosition_{0};   // object pose before the last step, for interpolation
  Quaternion prevRotation_{1, 0, 0, 0};
  Vector3 currPosition_{0};
  Quaternion currRotation_{1, 0, 0, 0};
  Vector3 preStepVelocity_{0};
  Vector3 preStepAngular_{0};
  Vector3 preStepCom_{0};
  Vector3 lastFinitePosition_{0};
  Quaternion lastFiniteRotation_{1, 0, 0, 0};
  bool hasFinitePose_ = false;               // the two above hold a pose it really had
  bool lost_ = false;                        // removed for a non-finite pose; its object goes too
  mutable bool warnedNonFinite_ = false;      // refused input
  bool warnedNonFiniteStep_ = false;         // the step produced one
  float appliedDampingDt_ = 0;
  size_t listenerSnapshot_ = ~size_t(0);
  bool hasListener_ = false;
};

}  // namespace Engine
