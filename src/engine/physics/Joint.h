#pragma once
#include <limits>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Object.h"

class btTypedConstraint;
class btTransform;
struct btJointFeedback;

namespace Engine {

class RigidBody;

// Base of the joints. A joint ties the body on its own object to `connectedBody` (or to a
// fixed point in the world when that is null). `anchor` is in the object's local space,
// `connectedAnchor` in the connected body's (or world) space; with
// `autoConfigureConnectedAnchor` it is placed where the anchor is when the joint is set up
// or the connected body changes. A joint whose force (or torque) exceeds its break value is
// removed and reported to the object's JointBreakListener components.
class Joint : public Component {
  ORVIK_COMPONENT(Joint)
 public:
  Joint();
  ~Joint() override;

  RigidBody* connectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(RigidBody* body);
  const Vector3& anchor() const { return anchor_; }
  void SetAnchor(const Vector3& a);
  const Vector3& connectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(const Vector3& a);
  bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
  void SetAutoConfigureConnectedAnchor(bool on);
  float breakForce() const { return breakForce_; }
  void SetBreakForce(float f);
  float breakTorque() const { return breakTorque_; }
  void SetBreakTorque(float t);
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool on);
  float massScale() const { return massScale_; }
  void SetMassScale(float s) { if (s > 0 && std::isfinite(s)) massScale_ = s; }
  float connectedMassScale() const { return connectedMassScale_; }
  void SetConnectedMassScale(float s) { if (s > 0 && std::isfinite(s)) connectedMassScale_ = s; }
  bool broken() const { return broken_; }
  // Force the joint applied during the last step (newtons).
  float currentForce() const { return currentForce_; }

  // Takes the joint's frames (rest pose, axes) again from the current poses at the next step.
  // Anchors and bodies changed through the setters do this by themselves.
  void ResetRestPose() { framesDirty_ = dirty_ = true; }

  // World positions of the two anchors now.
  Vector3 WorldAnchor() const;
  Vector3 WorldConnectedAnchor() const;

  static void DeclareFields(auto& f) {
    using J = Joint;
    // A plain field: references resolve after the whole template exists; Prepare notices.
    f("connectedBody", &J::connectedBody_);
    f.template Property<Vector3>("anchor", [](const J& j) { return j.anchor_; },
                                 [](J& j, const Vector3& v) { j.SetAnchor(v); });
    f.template Property<Vector3>("connectedAnchor", [](const J& j) { return j.connectedAnchor_; },
                                 [](J& j, const Vector3& v) { j.SetConnectedAnchor(v); });
    f.template Property<bool>("autoConfigureConnectedAnchor", [](const J& j) { return j.autoConfigure_; },
                              [](J& j, bool v) { j.SetAutoConfigureConnectedAnchor(v); });
    f.template Property<float>("breakForce", [](const J& j) { return j.breakForce_; },
                               [](J& j, float v) { j.SetBreakForce(v); });
    f.template Property<float>("breakTorque", [](const J& j) { return j.breakTorque_; },
                               [](J& j, float v) { j.SetBreakTorque(v); });
    f.template Property<bool>("enableCollision", [](const J& j) { return j.enableCollision_; },
                              [](J& j, bool v) { j.SetEnableCollision(v); });
    f.template Property<float>("massScale", [](const J& j) { return j.massScale_; },
                               [](J& j, float v) { j.SetMassScale(v); });
    f.template Property<float>("connectedMassScale", [](const J& j) { return j.connectedMassScale_; },
                               [](J& j, float v) { j.SetConnectedMassScale(v); });
  }

  void OnEnable() override;
  void OnDisable() override;

  // ---- used by the physics world
  // Brings the joint up to date before a step (creates or re-creates its constraint).
  void Prepare(float dt);
  // Joints solved by us rather than Bullet's solver do their work here, inside the step.
  virtual void Solve(float /*dt*/) {}
  // After the step: true when the joint broke during it.
  bool CheckBreak(float dt);
  void Teardown();
  RigidBody* ownBody() const;
  // True while the joint's Bullet side refers to this body.
  bool Uses(const RigidBody* body) const { return body && (builtOwn_ == body || builtOther_ == body); }

 protected:
  // Bullet-solved joints create their constraint between the two bodies' frames.
  virtual std::unique_ptr<btTypedConstraint> CreateConstraint(RigidBody& own, RigidBody* other);
  void MarkDirty() { dirty_ = true; }
  // The joint's frame (primary axis turned onto frame axis `primaryIndex`, secondary onto the
  // next one) at a world point, in the body's centre-of-mass frame (a null body: the world).
  // `side` 0 is the own body, 1 the connected one. The frame is taken once, in the object's
  // own frame, so a body re-meshed mid-simulation keeps its joint's rest pose and limits.
  btTransform FrameIn(int side, const RigidBody* body, const Vector3& worldPoint, const Vector3& primary,
                      const Vector3& secondary, int primaryIndex);
  void SetCurrentForce(float f) { currentForce_ = f; }
  void Break() { broken_ = true; }
  btTypedConstraint* constraint() const { return constraint_.get(); }

 private:
  void ConfigureConnectedAnchor();

  Ref<RigidBody> connectedBody_;
  Vector3 anchor_{0};
  Vector3 connectedAnchor_{0};
  bool autoConfigure_ = true;
  float breakForce_ = std::numeric_limits<float>::infinity();
  float breakTorque_ = std::numeric_limits<float>::infinity();
  bool enableCollision_ = false;
  float massScale_ = 1.0f;
  float connectedMassScale_ = 1.0f;

  std::unique_ptr<btTypedConstraint> constraint_;
  std::unique_ptr<btJointFeedback> feedback_;
  bool dirty_ = true;
  bool framesDirty_ = true;
  bool broken_ = false;
  bool breakReported_ = false;
  bool registered_ = false;
  bool anchorConfigured_ = false;
  bool warnedNoBody_ = false;
  float currentForce_ = 0;
  RigidBody* builtOwn_ = nullptr;
  RigidBody* builtOther_ = nullptr;
  uint64_t builtOwnGen_ = 0;
  uint64_t builtOtherGen_ = 0;
  bool ignoreSet_ = false;
  bool frameCached_[2] = {false, false};
  Vector3 framePos_[2];
  Quaternion frameRot_[2];
};

}  // namespace Engine
