#include "engine/ragdoll/RagdollAnimator.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/AnimationClip.h"
#include "engine/ragdoll/Animator.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "engine/ragdoll/RagdollEventReceiver.h"
#include "engine/ragdoll/RagdollMotor.h"

namespace Engine {

namespace {

// How far below the walking root its ground is looked for.
constexpr float kGroundSearch = 50.0f;

// Joint spring (and hip pin spring, for turning) to stiffness per unit of inertia: the
// standing spring of 7000 at full power gives a natural frequency near 17 rad/s.
constexpr float kSpringToStiffness = 0.04f;
// The world pull of a get-up or of a ragdoll blend of 0, per unit mass (about 22 rad/s).
constexpr float kPullStiffness = 500.0f;
// Several children share a parent; each muscle corrects only part of its error per step so
// their pushes on the parent do not add up past it.
constexpr float kMuscleRelax = 0.6f;
// Part of the get-up spent blending from its clip's last pose into the animator's.
constexpr float kGetUpBlendOut = 0.4f;
constexpr float kStridePower = 0.5f;  // stride grows with this power of speed
constexpr float kMoveSpeed = 0.3f;  // the walking root counts as moving above this
// A hip pin spring this strong lifts kLiftShare of the doll's weight by itself; weaker pins
// lift less (a doll whose legs are cut sinks).
constexpr float kFullLiftSpring = 10000.0f;
constexpr float kLiftShare = 0.8f;
constexpr float kAnkleShare = 0.3f;
constexpr float kLegStrength = 2.5f;
constexpr float kMaxLead = 15.0f;  // rad/s; a jump in the target (a new state) is not a speed
// A standing foot turned further than this from its animated heading (the floor holds it
// there: a flat foot under weight does not twist) is lifted, turned and set down again.
constexpr float kReplantAngle = 0.25f;  // rad
constexpr float kReplantTime = 0.5f;   // s
constexpr float kReplantHip = 30.0f;   // degrees the hip lifts the thigh (the knee bends twice that)

bool IsLegBone(int bone) {
  return bone == int(HumanBone::UpperLeg_L) || bone == int(HumanBone::UpperLeg_R) || bone == int(HumanBone::LowerLeg_L) ||
         bone == int(HumanBone::LowerLeg_R);
}

GameObject* FindDescendant(GameObject* o, std::string_view name) {
  for (const auto& ch : o->children()) {
    if (ch->name() == name) return ch.get();
    if (GameObject* g = FindDescendant(ch.get(), name)) return g;
  }
  return nullptr;
}

void SetLayerDeep(GameObject* o, int layer, const std::function<bool(GameObject*)>& stop) {
  o->SetLayer(layer);
  for (const auto& ch : o->children())
    if (!stop(ch.get())) SetLayerDeep(ch.get(), layer, stop);
}

float Cap(float stiffness, float dt) {
  // Beyond this the spring already closes the whole error within a step.
  const float cap = 2.0f / (dt * dt);
  return std::clamp(std::isfinite(stiffness) ? stiffness : 0.0f, 0.0f, cap);
}

}  // namespace

Animator* RagdollAnimator::animator() const { return animator_.Get(); }
RigidBody* RagdollAnimator::walkingRoot() const { return root_.Get(); }

std::vector<const RagdollBone*> RagdollAnimator::chain() const {
  std::vector<const RagdollBone*> out;
  for (const auto& b : bones_)
    if (!HumanBones::IsFoot(b.bone)) out.push_back(&b);
  return out;
}

const RagdollBone* RagdollAnimator::FindBone(int humanBone) const {
  for (const auto& b : bones_)
    if (b.bone == humanBone) return &b;
  return nullptr;
}

const RagdollBone* RagdollAnimator::FindFoot(bool left) const {
  return FindBone(left ? int(HumanBone::Foot_L) : int(HumanBone::Foot_R));
}

void RagdollAnimator::Awake() {
  // The root is out of reach of pushes from its first frame, before the set-up at Start: a
  // push on a freshly made doll must not be the one that carries it away.
  GameObject* rootObject = rootName.empty() ? nullptr : FindDescendant(gameObject(), rootName);
  if (RigidBody* root = rootObject ? rootObject->GetComponent<RigidBody>() : nullptr) root->SetIgnoresForces(true);
}

void RagdollAnimator::Start() { Setup(); }

void RagdollAnimator::OnDisable() {
  // A planted foot made heavy gets its own mass back.
  for (int side = 0; side < 2; ++side) LoadFoot(side, false);
}

bool RagdollAnimator::AddBone(GameObject* object, int humanBone, int parentIndex) {
  auto* body = object->GetComponent<RigidBody>();
  if (!body) {
    Log::Errorf("Ragdoll on '{}': bone '{}' has no RigidBody", gameObject()->name(), object->name());
    return false;
  }
  RagdollBone b;
  b.bone = humanBone;
  b.parent = parentIndex;
  b.object = Ref<GameObject>(object);
  b.body = Ref<RigidBody>(body);
  if (auto* j = object->GetComponent<Joint>()) {
    b.joint = Ref<Joint>(j);
    b.hadJoint = true;
    if (std::isfinite(jointBreakForce) && jointBreakForce > 0) j->SetBreakForce(jointBreakForce);
  } else if (parentIndex >= 0) {
    Log::Warningf("Ragdoll on '{}': bone '{}' has no joint; it moves on its own", gameObject()->name(), object->name());
  }
  auto* reporter = object->GetComponent<LimbContactReporter>();
  if (!reporter) reporter = object->AddComponent<LimbContactReporter>();
  reporter->Initialize(this, static_cast<int>(bones_.size()));
  b.reporter = Ref<LimbContactReporter>(reporter);
  // The bone's colliders, down to the next bone, lie on the ragdoll layer.
  SetLayerDeep(object, RagdollLayer, [](GameObject* g) { return g->GetComponent<RigidBody>() != nullptr; });
  if (parentIndex >= 0) {
    const Transform& pt = bones_[static_cast<size_t>(parentIndex)].object->transform();
    const Quaternion inv = glm::inverse(pt.rotation());
    b.restOffset = inv * (object->transform().position() - pt.position());
    b.restRotation = inv * object->transform().rotation();
  }
  bones_.push_back(b);
  return true;
}

bool RagdollAnimator::Setup() {
  if (ready_) return true;
  if (setupFailed_) return false;
  setupFailed_ = true;  // cleared at the end; a failed set-up is reported once
  GameObject* self = gameObject();
  if (auto* a = self->GetComponent<Animator>()) {
    animator_ = Ref<Animator>(a);
    a->SetDriven(true);
  }
  GameObject* rootObject = rootName.empty() ? nullptr : FindDescendant(self, rootName);
  if (rootObject) {
    if (auto* rb = rootObject->GetComponent<RigidBody>()) root_ = Ref<RigidBody>(rb);
  }
  // Nothing slows the root (no gravity, no contacts, no drag the walk would fight): a push
  // meant for the doll would carry it, and the standing doll with it, away for good. Only the
  // walking code moves it; pushes go to the bones.
  if (RigidBody* root = root_.Get()) root->SetIgnoresForces(true);
  if (!root_) Log::Warningf("Ragdoll on '{}': no walking root '{}' with a RigidBody; the animation stays where the doll is",
                            self->name(), rootName);
  const Transform& base = rootObject ? rootObject->transform() : self->transform();
  const Vector3 basePos = base.position();
  const Quaternion baseInv = glm::inverse(base.rotation());

  // Rest layout of the whole skeleton, from where the template puts the bone objects.
  std::array<GameObject*, HumanBones::Count> objects{};
  for (int i = 0; i < HumanBones::Count; ++i) objects[static_cast<size_t>(i)] = FindDescendant(self, HumanBones::Name(i));
  if (!objects[0]) {
    Log::Errorf("Ragdoll on '{}': no bone object 'Pelvis'", self->name());
    return false;
  }
  std::array<Vector3, HumanBones::Count> wp{};
  std::array<Quaternion, HumanBones::Count> wr{};
  for (int i = 0; i < HumanBones::Count; ++i) {
    const size_t s = static_cast<size_t>(i);
    const int p = HumanBones::Parent(i);
    if (!objects[s]) {
      if (HumanBones::IsPhysical(i) && !HumanBones::IsFoot(i)) {
        Log::Errorf("Ragdoll on '{}': no bone object '{}'", self->name(), HumanBones::Name(i));
        return false;
      }
      // A missing hand or foot: a short stub below its parent.
      wr[s] = wr[static_cast<size_t>(p)];
      wp[s] = wp[static_cast<size_t>(p)] + wr[s] * Vector3(0, -0.2f, 0);
    } else {
      wp[s] = objects[s]->transform().position();
      wr[s] = objects[s]->transform().rotation();
    }
    if (p < 0) {
      restOffset_[s] = baseInv * (wp[s] - basePos);
      restRotation_[s] = baseInv * wr[s];
    } else {
      const Quaternion inv = glm::inverse(wr[static_cast<size_t>(p)]);
      restOffset_[s] = inv * (wp[s] - wp[static_cast<size_t>(p)]);
      restRotation_[s] = inv * wr[s];
    }
  }

  bones_.clear();
  std::array<int, HumanBones::Count> indexOf;
  indexOf.fill(-1);
  for (int i = 0; i < HumanBones::Count; ++i) {
    const size_t s = static_cast<size_t>(i);
    if (!HumanBones::IsPhysical(i) || HumanBones::IsFoot(i) || !objects[s]) continue;
    const int p = HumanBones::Parent(i);
    const int parentIndex = p < 0 ? -1 : indexOf[static_cast<size_t>(p)];
    indexOf[s] = static_cast<int>(bones_.size());
    if (!AddBone(objects[s], i, parentIndex)) {
      bones_.clear();
      return false;
    }
  }
  for (size_t i = 0; i + 1 < bones_.size(); ++i) bones_[i].next = static_cast<int>(i + 1);
  if (includeFeet) {
    for (int foot : {int(HumanBone::Foot_L), int(HumanBone::Foot_R)}) {
      GameObject* o = objects[static_cast<size_t>(foot)];
      const int parent = indexOf[static_cast<size_t>(HumanBones::Parent(foot))];
      if (o && parent >= 0) AddBone(o, foot, parent);
    }
  }
  targetPos_.assign(HumanBones::Count, Vector3(0));
  targetRot_.assign(HumanBones::Count, Quaternion(1, 0, 0, 0));
  {
    std::array<Vector3, HumanBones::Count> pos;
    std::array<Quaternion, HumanBones::Count> rot;
    Forward(HumanPose(), Vector3(0), Quaternion(1, 0, 0, 0), pos, rot);
    ankleRestHeight_ = 0.5f * (pos[size_t(HumanBone::Foot_L)].y + pos[size_t(HumanBone::Foot_R)].y);
    footRest_ = {rot[size_t(HumanBone::Foot_L)], rot[size_t(HumanBone::Foot_R)]};
  }
  setupFailed_ = false;
  ready_ = true;
  ComputeTargets();
  prevTargetRot_ = targetRot_;
  return true;
}

bool RagdollAnimator::RegisterFootBone(bool left, GameObject* object) {
  const int foot = left ? int(HumanBone::Foot_L) : int(HumanBone::Foot_R);
  if (!ready_ || !object) {
    Log::Warningf("Ragdoll on '{}': a foot bone can only be registered on a ready ragdoll", gameObject()->name());
    return false;
  }
  if (FindFoot(left)) {
    Log::Warningf("Ragdoll on '{}': it already has a {} foot", gameObject()->name(), left ? "left" : "right");
    return false;
  }
  const RagdollBone* leg = FindBone(HumanBones::Parent(foot));
  if (!leg || !leg->object) return false;
  if (!object->GetComponent<RigidBody>()) {
    Log::Errorf("Ragdoll on '{}': foot bone '{}' has no RigidBody", gameObject()->name(), object->name());
    return false;
  }
  const int parent = static_cast<int>(leg - bones_.data());
  // A reporter the game put there stays its own; the ragdoll only adds one where none is.
  auto* existing = object->GetComponent<LimbContactReporter>();
  Ref<RagdollAnimator> owner = existing ? existing->ragdoll() : nullptr;
  const int ownIndex = existing ? existing->boneIndex() : -1;
  if (!AddBone(object, foot, parent)) return false;
  if (existing) existing->Initialize(owner.Get(), ownIndex);
  subtreeStale_ = true;
  const RagdollBone& b = bones_.back();
  restOffset_[static_cast<size_t>(foot)] = b.restOffset;
  restRotation_[static_cast<size_t>(foot)] = b.restRotation;
  return true;
}

void RagdollAnimator::SetBoneBroken(const RigidBody* body) {
  for (auto& b : bones_)
    if (body && b.body.Get() == body) b.broken = true;
  subtreeStale_ = true;
  UpdateBroken();
}

// ---- operations ------------------------------------------------------------------------

void RagdollAnimator::SetFreeFall(bool on, float delay) {
  if (on && delay > 0 && std::isfinite(delay)) {
    freeFallDelay_ = delay;
    return;
  }
  freeFallDelay_ = -1;
  freeFall_ = on;
  if (on && getUp_.active) {
    getUp_.active = false;
    getUpPull_ = 0;
  }
}

void RagdollAnimator::SwitchAnimatorOn() {
  if (Animator* a = animator_.Get()) a->SetEnabled(true);
}

void RagdollAnimator::FadeMusclePower(float target, float duration, float delay) {
  if (!std::isfinite(target)) return;
  muscleFade_ = {true, musclePower, std::clamp(target, 0.0f, 1.0f), std::max(0.0f, duration), std::max(0.0f, delay), 0};
}

void RagdollAnimator::FadeRagdollBlend(float target, float duration, float delay) {
  if (!std::isfinite(target)) return;
  blendFade_ = {true, ragdollBlend, std::clamp(target, 0.0f, 1.0f), std::max(0.0f, duration), std::max(0.0f, delay), 0};
}

void RagdollAnimator::StopFades() {
  muscleFade_.active = false;
  blendFade_.active = false;
}

void RagdollAnimator::LimbImpact(RigidBody* limb, const Vector3& dv, float duration) {
  if (!limb || !IsFinite(dv)) return;
  impacts_.push_back({Ref<RigidBody>(limb), dv, std::max(0.0f, duration), std::max(0.0f, duration), true});
}

void RagdollAnimator::AddImpulse(const Vector3& impulse) {
  if (!IsFinite(impulse) || (!ready_ && !Setup())) return;
  float mass = 0;
  for (const auto& b : bones_)
    if (const RigidBody* rb = b.body.Get()) mass += rb->mass();
  if (!(mass > 0)) return;
  const Vector3 dv = impulse / mass;
  for (const auto& b : bones_)
    if (RigidBody* rb = b.body.Get()) rb->AddForce(dv, ForceMode::VelocityChange);
}

void RagdollAnimator::ImpactAllLimbs(const Vector3& dv, float duration) {
  for (const auto& b : bones_)
    if (RigidBody* rb = b.body.Get()) LimbImpact(rb, dv, duration);
}

void RagdollAnimator::DistanceWeightedImpact(const Vector3& p, float duration, const Vector3& point, float divisor,
                                             const std::string& tornBone) {
  if (!IsFinite(p) || !IsFinite(point) || !(divisor > 0)) {
    Log::Warningf("Ragdoll on '{}': distance-weighted impact needs a finite push and a positive divisor",
                  gameObject()->name());
    return;
  }
  for (const auto& b : bones_) {
    RigidBody* rb = b.body.Get();
    if (!rb) continue;
    // Closer than a few centimetres counts as that distance, or a hit on the bone itself
    // would be unbounded.
    const float d = std::max(0.05f, glm::length(rb->worldCenterOfMass() - point));
    Vector3 dv = p / (divisor * d);
    if (b.object && b.object->name() == tornBone) dv /= 5000.0f;
    if (duration <= 0)
      rb->AddForce(dv, ForceMode::VelocityChange);
    else
      impacts_.push_back({Ref<RigidBody>(rb), dv, duration, duration, false});
  }
}

RagdollLyingPose RagdollAnimator::CanGetUp(float tolerance, bool allowSides) const {
  const RagdollBone* pelvis = bones_.empty() ? nullptr : &bones_.front();
  RigidBody* rb = pelvis ? pelvis->body.Get() : nullptr;
  if (!rb) return RagdollLyingPose::None;
  const Vector3 facing = rb->rotation() * (restRotation_[0] * Vec3::forward);
  if (facing.y > 1.0f - tolerance) return RagdollLyingPose::Back;
  if (facing.y < tolerance - 1.0f) return RagdollLyingPose::Front;
  if (!allowSides) return RagdollLyingPose::None;
  const Vector3 up = rb->rotation() * (restRotation_[0] * Vec3::up);
  if (std::abs(up.y) > 0.7f) return RagdollLyingPose::None;  // upright: not lying at all
  return facing.y >= 0 ? RagdollLyingPose::Back : RagdollLyingPose::Front;
}

bool RagdollAnimator::ProbeGroundBelowHips(uint32_t mask, float distance, RaycastHit* hit) const {
  const RigidBody* rb = bones_.empty() ? nullptr : bones_.front().body.Get();
  if (!rb) return false;
  RaycastHit local;
  return Physics::Raycast(rb->worldCenterOfMass(), Vec3::down, hit ? hit : &local, distance,
                          mask & ~(1u << RagdollLayer), QueryTriggerInteraction::Ignore);
}

float RagdollAnimator::SpineLimbSpeed() const {
  float s = 0;
  for (const auto& b : bones_)
    if ((b.bone == int(HumanBone::Pelvis) || b.bone == int(HumanBone::Spine)) && b.body)
      s = std::max(s, glm::length(b.body->velocity()));
  return s;
}

float RagdollAnimator::SpineLimbSpin() const {
  float s = 0;
  for (const auto& b : bones_)
    if ((b.bone == int(HumanBone::Pelvis) || b.bone == int(HumanBone::Spine)) && b.body)
      s = std::max(s, glm::length(b.body->angularVelocity()));
  return s;
}

void RagdollAnimator::GetUpWithoutTurning(uint32_t mask, float targetBlend, float targetMuscle, float duration) {
  if (!ready_ || bones_.empty() || !bones_.front().body) return;
  if (!(duration > 0) || !std::isfinite(duration)) {
    Log::Warningf("Ragdoll on '{}': get-up duration {} is not positive; taking 4 s", gameObject()->name(), duration);
    duration = 4.0f;
  }
  StopFades();
  SwitchAnimatorOn();
  const RagdollLyingPose lying = CanGetUp(0.35f, true);
  const std::string& clipName = lying == RagdollLyingPose::Front ? getUpFromFront : getUpFromBack;
  getUp_ = GetUp{};
  getUp_.active = true;
  getUp_.duration = duration;
  getUp_.clip = AnimationClip::Load(clipName);
  if (getUp_.clip) getUp_.playLength = std::clamp(0.5f * duration, getUp_.clip->length, 2.0f * getUp_.clip->length);
  else getUp_.playLength = 0;
  // The root goes under the hips, keeping its rotation, onto the ground.
  if (RigidBody* root = root_.Get()) {
    const Vector3 hips = bones_.front().body->position();
    RaycastHit hit;
    float y = hips.y - 0.15f;
    if (Physics::Raycast(hips + Vector3(0, 0.5f, 0), Vec3::down, &hit, 3.0f, mask & ~(1u << RagdollLayer),
                         QueryTriggerInteraction::Ignore))
      y = hit.point.y;
    const Vector3 offset = root->transform().rotation() * Vector3(restOffset_[0].x, 0, restOffset_[0].z);
    root->SetPosition(Vector3(hips.x, y, hips.z) - offset);
    root->SetVelocity(Vector3(0));
  }
  SetFreeFall(false);
  getUp_.active = true;  // SetFreeFall(false) leaves it alone; stated for the reader
  FadeMusclePower(targetMuscle, duration, duration / 8);
  FadeRagdollBlend(targetBlend, duration, duration / 8);
  if (debugLog) Log::Infof("Ragdoll '{}' gets up ({}), {} s", gameObject()->name(), clipName, duration);
}

// ---- events ----------------------------------------------------------------------------

RagdollEventReceiver* RagdollAnimator::Receiver() {
  GameObject* target = eventTarget.Get();
  if (!target) return nullptr;
  if (receiverTarget_.Get() != target) {
    receiverTarget_ = Ref<GameObject>(target);
    receiver_ = nullptr;
    for (const auto& c : target->components())
      if (auto* r = dynamic_cast<RagdollEventReceiver*>(c.get())) {
        receiver_ = r;
        break;
      }
  }
  return receiver_;
}

void RagdollAnimator::ForwardContact(LimbContactReporter& limb, bool begin) {
  if (reportOnlyInFreeFall && !freeFall_) return;
  RagdollEventReceiver* r = Receiver();
  if (!r) return;
  if (begin)
    r->RagdAnim_LimbContactBegin(limb);
  else
    r->RagdAnim_LimbContactEnd(limb);
}

void RagdollAnimator::ForwardExplosion(LimbContactReporter& limb, const std::any& damage, float forceApply,
                                       float upwards) {
  if (reportOnlyInFreeFall && !freeFall_) return;
  if (RagdollEventReceiver* r = Receiver()) r->RagdAnim_OnReciveDamageExplosive(limb, damage, forceApply, upwards);
}

// ---- the step --------------------------------------------------------------------------

float RagdollAnimator::StepFade(Fade& f, float current, float dt) {
  if (!f.active) return current;
  if (f.delay > 0) {
    f.delay -= dt;
    if (f.delay > 0) return current;
    f.from = current;
  }
  f.time += dt;
  if (f.duration <= 0 || f.time >= f.duration) {
    f.active = false;
    return f.to;
  }
  return f.from + (f.to - f.from) * (f.time / f.duration);
}

void RagdollAnimator::StepFades(float dt) {
  if (muscleFade_.active && muscleFade_.delay <= 0 && muscleFade_.time == 0) muscleFade_.from = musclePower;
  if (blendFade_.active && blendFade_.delay <= 0 && blendFade_.time == 0) blendFade_.from = ragdollBlend;
  musclePower = StepFade(muscleFade_, musclePower, dt);
  ragdollBlend = StepFade(blendFade_, ragdollBlend, dt);
  if (freeFallDelay_ > 0) {
    freeFallDelay_ -= dt;
    if (freeFallDelay_ <= 0) SetFreeFall(true);
  }
}

bool RagdollAnimator::FindGround(Vector3 from, float reach, uint32_t mask, float& y) {
  RaycastHit hit;
  for (int tries = 0; tries < 4 && reach > 0; ++tries) {
    if (!Physics::Raycast(from, Vec3::down, &hit, reach, mask, QueryTriggerInteraction::Ignore)) return false;
    if (!hit.rigidbody || hit.rigidbody->isKinematic()) {
      y = hit.point.y;
      return true;
    }
    const float skip = hit.distance + 0.01f;
    from.y -= skip;
    reach -= skip;
  }
  return false;
}

void RagdollAnimator::StepRoot(float dt) {
  RigidBody* root = root_.Get();
  if (!root) return;
  Vector3 p = root->transform().position();
  Vector3 v = root->velocity();
  // The ground is the first surface below that does not move on its own: loose debris and
  // thrown props pass under the root (snapping onto a chunk flying past lifted the whole doll
  // into the air, and it stayed there). A root whose ground is out of reach falls to the next
  // ground below, as a body would, rather than hanging in the air.
  const uint32_t mask = groundMask & ~(1u << RagdollLayer);
  float ground = 0;
  if (FindGround(p + Vector3(0, 1.0f, 0), 2.5f, mask, ground)) {
    rootFallSpeed_ = 0;
    if (std::abs(ground - p.y) > 1e-4f) {
      p.y = ground;
      root->SetPosition(p);
    }
  } else if (FindGround(p, kGroundSearch, mask, ground)) {
    rootFallSpeed_ += std::abs(Physics::gravity().y) * dt;
    p.y = std::max(ground, p.y - rootFallSpeed_ * dt);
    root->SetPosition(p);
  } else {
    rootFallSpeed_ = 0;
  }
  if (v.y != 0) {
    v.y = 0;
    root->SetVelocity(v);
  }
  const float speed = glm::length(Vector3(v.x, 0, v.z));
  const bool moving = speed > kMoveSpeed && !freeFall_ && !getUp_.active;
  if (moving && faceMoveDirection) {
    const Quaternion want = AngleAxis(std::atan2(v.x, v.z) * Rad2Deg, Vec3::up);
    root->SetRotation(RotateTowards(root->transform().rotation(), want, 540.0f * dt));
  }
  strideTarget_ = 1;
  if (Animator* a = animator_.Get()) {
    if (!walkParameter.empty() && a->HasParameter(walkParameter) && a->GetBool(walkParameter) != moving)
      a->SetBool(walkParameter, moving);
    a->speed = 1.0f;
    if (moving && a->IsInState(walkState)) {
      // Stride grows with the square root of speed (as people's do), cadence makes up the rest.
      const float clipSpeed = std::max(walkClipSpeed, 0.1f);
      strideTarget_ = std::clamp(std::pow(speed / clipSpeed, kStridePower), 0.6f, std::max(1.0f, maxStrideScale));
      a->speed = std::clamp(speed / (clipSpeed * strideTarget_), 0.5f, 4.0f);
    }
  }
}

void RagdollAnimator::StepPose(float dt) {
  Animator* a = animator_.Get();
  if (a && a->isActiveAndEnabled()) {
    a->Advance(dt);
    pose_ = a->pose();
  } else if (!a) {
    pose_ = HumanPose();
  }
  // Eased, so stopping or changing speed does not snap the legs.
  const float ease = std::min(1.0f, 4.0f * dt);
  strideScale_ += (strideTarget_ - strideScale_) * ease;
  ScaleStride();
  // A foot being re-planted: the leg bends to lift it off the floor and sets it down again.
  for (int side = 0; side < 2; ++side) {
    if (replant_[side] < 0) continue;
    const float lift = std::sin(3.14159265f * std::min(1.0f, replant_[side] / kReplantTime));
    const size_t hip = static_cast<size_t>(side == 0 ? HumanBone::UpperLeg_L : HumanBone::UpperLeg_R);
    const size_t knee = static_cast<size_t>(side == 0 ? HumanBone::LowerLeg_L : HumanBone::LowerLeg_R);
    pose_.rotations[hip] = pose_.rotations[hip] * AngleAxis(-kReplantHip * lift, Vec3::right);
    pose_.rotations[knee] = pose_.rotations[knee] * AngleAxis(2 * kReplantHip * lift, Vec3::right);
  }
  getUpPull_ = 0;
  if (!getUp_.active) return;
  GetUp& g = getUp_;
  g.time += dt;
  const float T = g.duration;
  float pull = std::min(1.0f, g.time / (0.15f * T));
  if (g.time > 0.5f * T) pull *= std::max(0.0f, 1.0f - (g.time - 0.5f * T) / (0.1f * T));
  getUpPull_ = pull;
  if (g.clip && g.playLength > 0) {
    HumanPose clipPose;
    g.clip->Sample(std::min(g.time, g.playLength) * g.clip->length / g.playLength, clipPose);
    if (g.time >= g.playLength && !g.rebased) {
      // The clip ends with the hips moved over the feet: move the root there instead.
      g.rebased = true;
      g.rebase = Vector3(clipPose.pelvisOffset.x, 0, clipPose.pelvisOffset.z);
      if (RigidBody* root = root_.Get())
        root->SetPosition(root->transform().position() + root->transform().rotation() * g.rebase);
    }
    clipPose.pelvisOffset -= g.rebase;
    const float w = g.time < g.playLength ? 0.0f : std::min(1.0f, (g.time - g.playLength) / kGetUpBlendOut);
    pose_ = HumanPose::Blend(clipPose, pose_, w * w * (3 - 2 * w));
  }
  if (g.time >= std::max(g.playLength + kGetUpBlendOut, 0.6f * T)) {
    g.active = false;
    if (debugLog) Log::Infof("Ragdoll '{}' stands", gameObject()->name());
  }
}

void RagdollAnimator::ScaleStride() {
  if (std::abs(strideScale_ - 1.0f) < 1e-3f) return;
  // The hip swing grows with the stride; knee bend and arm swing less (a higher lift only
  // stamps the foot down harder). The stance knee stays near straight: the clip's own stance
  // bend is small.
  for (HumanBone b : {HumanBone::UpperLeg_L, HumanBone::UpperLeg_R, HumanBone::LowerLeg_L, HumanBone::LowerLeg_R,
                      HumanBone::UpperArm_L, HumanBone::UpperArm_R}) {
    Quaternion& q = pose_.rotations[static_cast<size_t>(b)];
    const float angle = glm::angle(q);
    if (angle < 1e-4f) continue;
    const float scale = (b == HumanBone::UpperLeg_L || b == HumanBone::UpperLeg_R) ? strideScale_ : std::sqrt(strideScale_);
    q = glm::angleAxis(std::min(angle * scale, 2.6f), glm::axis(q));
  }
}

void RagdollAnimator::StepFeet(float dt) {
  RigidBody* root = root_.Get();
  const bool standing = ready_ && !freeFall_ && getUpPull_ <= 0 && !bones_.empty() && !bones_.front().detached &&
                        (!root || glm::length(Vector3(root->velocity().x, 0, root->velocity().z)) <= kMoveSpeed);
  for (int side = 0; side < 2; ++side) {
    const RagdollBone* foot = FindFoot(side == 0);
    RigidBody* rb = foot ? foot->body.Get() : nullptr;
    float& t = replant_[side];
    if (!standing || !rb || foot->detached || !rb->handle() || rb->isKinematic()) {
      t = -1;
      continue;
    }
    const size_t s = static_cast<size_t>(foot->bone);
    if (t < 0) {
      // One foot at a time: the other carries the doll.
      if (replant_[1 - side] >= 0) continue;
      const Vector3 error = RagdollMotor::RotationError(rb->rotation(), targetRot_[s]);
      if (std::abs(error.y) < kReplantAngle) continue;
      t = 0;
      if (debugLog) Log::Infof("Ragdoll '{}' re-plants its {} foot ({} rad)", gameObject()->name(), side == 0 ? "left" : "right", error.y);
    }
    t += dt;
    // The leg lifts it (see StepPose); in the air the foot turns freely.
    RagdollMotor::PinRotation(*rb->handle(), rb->rotation(), targetRot_[s], Cap(kPullStiffness, dt), dt);
    if (t >= kReplantTime) t = -1;
  }
}

void RagdollAnimator::Forward(const HumanPose& pose, const Vector3& rootPos, const Quaternion& rootRot,
                              std::array<Vector3, HumanBones::Count>& pos,
                              std::array<Quaternion, HumanBones::Count>& rot) const {
  for (int i = 0; i < HumanBones::Count; ++i) {
    const size_t s = static_cast<size_t>(i);
    const int p = HumanBones::Parent(i);
    if (p < 0) {
      pos[s] = rootPos + rootRot * (restOffset_[s] + pose.pelvisOffset);
      rot[s] = rootRot * restRotation_[s] * pose.rotations[s];
    } else {
      const size_t ps = static_cast<size_t>(p);
      pos[s] = pos[ps] + rot[ps] * restOffset_[s];
      rot[s] = rot[ps] * restRotation_[s] * pose.rotations[s];
    }
  }
}

namespace {
constexpr HumanBone kHip[2] = {HumanBone::UpperLeg_L, HumanBone::UpperLeg_R};
constexpr HumanBone kKnee[2] = {HumanBone::LowerLeg_L, HumanBone::LowerLeg_R};
constexpr HumanBone kAnkle[2] = {HumanBone::Foot_L, HumanBone::Foot_R};
// Hips lower than this below the animation to reach a planted foot: the step is let go.
constexpr float kMaxHipDrop = 0.1f;
constexpr float kGripStiffness = 2500.0f;  // 1/s^2: a planted foot's hold on the floor
constexpr float kSwingStiffness = 2500.0f;  // 1/s^2: the carry of a swinging foot
constexpr float kPlantedFootLoad = 30.0f;  // a planted foot's mass, in its own masses
constexpr float kLiftShareOfSwing = 0.15f;  // of a swing spent lifting the foot, and setting it down
constexpr float kEarlyLanding = 0.015f;  // m above its floor height a late swinging foot counts as down
constexpr float kGripRelease = 0.04f;  // m above its floor height a gripping foot lets go
// Degrees a swinging foot's toes are lifted: a soft ankle lets the foot hang, and a hanging
// toe catches the floor.
constexpr float kSwingToeUp = 10.0f;
constexpr float kEarlyReach = 0.12f;   // m from where it was to land that a foot may come down early
constexpr float kSwingClear = 0.04f;  // m above its floor height a swinging foot is kept
constexpr float kSwingReach = 0.95f;   // of the leg's length a swinging ankle stays within
constexpr float kMaxAimSpeed = 12.0f;  // m/s a carried foot or knee is led at, at most
constexpr float kPlantFade = 0.2f;     // s: planting eases in and out with walking
// m a foot lands ahead of the hips at most; less when fast, where the leg must swing
// through quicker.
constexpr float kMaxStepHalf = 0.36f;
constexpr float kStepHalfPerSpeed = 0.014f;
constexpr float kStepHeight = 0.11f;   // m the ankle rises at the middle of a slow step
constexpr float kStepHeightPerSpeed = 0.02f;  // and more per m/s
constexpr float kHipRise = 1.5f;       // m/s the hips rise back once the legs allow
constexpr float kPlantReach = 0.995f;  // of the leg's length: a planted leg is never locked straight
}  // namespace

bool RagdollAnimator::SolveLeg(int side, const std::array<Vector3, HumanBones::Count>& pos,
                               const std::array<Quaternion, HumanBones::Count>& rot, const Vector3& ankle,
                               const Quaternion& footWorld, HumanPose& pose) const {
  const size_t hip = size_t(kHip[side]), knee = size_t(kKnee[side]), foot = size_t(kAnkle[side]);
  const Vector3 d = ankle - pos[hip];
  const float want = glm::length(d);
  if (want < 1e-4f) return false;
  // Hip to ankle in the thigh's frame for a knee bend (radians, about the knee's x axis).
  auto reach = [&](float bend) {
    return restOffset_[knee] + restRotation_[knee] * glm::angleAxis(bend, Vec3::right) * restOffset_[foot];
  };
  float lo = 0, hi = 2.6f;
  const bool reaches = glm::length(reach(0)) >= want;
  if (reaches) {
    // Reach shrinks as the knee bends.
    for (int i = 0; i < 24; ++i) {
      const float mid = 0.5f * (lo + hi);
      (glm::length(reach(mid)) > want ? lo : hi) = mid;
    }
  }
  const float bend = reaches ? 0.5f * (lo + hi) : 0.0f;
  const size_t pelvis = size_t(HumanBones::Parent(int(hip)));
  const Quaternion thighRest = rot[pelvis] * restRotation_[hip];
  const Quaternion animated = rot[hip];
  // The least turn of the thigh from its animated rotation that points the leg at the ankle,
  // so the knee keeps facing where the animation had it.
  const Quaternion thigh = FromToRotation(animated * reach(bend), d) * animated;
  pose.rotations[hip] = glm::normalize(glm::inverse(thighRest) * thigh);
  pose.rotations[knee] = glm::angleAxis(bend, Vec3::right);
  const Quaternion shin = thigh * restRotation_[knee] * pose.rotations[knee];
  pose.rotations[foot] = glm::normalize(glm::inverse(shin * restRotation_[foot]) * footWorld);
  return reaches;
}

const AnimationClip* RagdollAnimator::WalkClip(float* cycle) const {
  // One loop of the walk clip is a full stride: a step of each foot.
  const Animator* a = animator_.Get();
  const AnimatorController* c = a ? a->controllerData() : nullptr;
  const int state = c ? c->FindState(walkState) : -1;
  if (state < 0) return nullptr;
  const auto& st = c->states[static_cast<size_t>(state)];
  const float rate = std::abs(st.speed * a->speed);
  if (!st.clip || !st.clip->loop || !(rate > 1e-3f) || !(st.clip->length > 0)) return nullptr;
  if (cycle) *cycle = std::clamp(st.clip->length / rate, 0.2f, 4.0f);
  return st.clip.get();
}

void RagdollAnimator::FindFootfalls(const AnimationClip& clip) {
  // Where in the loop each foot is furthest ahead of the hips: there it comes down.
  footfallClip_ = &clip;
  constexpr int kSamples = 64;
  float best[2] = {-1e9f, -1e9f};
  std::array<Vector3, HumanBones::Count> pos;
  std::array<Quaternion, HumanBones::Count> rot;
  for (int i = 0; i < kSamples; ++i) {
    const float phase = float(i) / kSamples;
    HumanPose pose;
    clip.Sample(phase * clip.length, pose);
    Forward(pose, Vector3(0), Quaternion(1, 0, 0, 0), pos, rot);
    for (int side = 0; side < 2; ++side) {
      const float ahead = (pos[size_t(kAnkle[side])] - pos[0]).z;
      if (ahead > best[side]) {
        best[side] = ahead;
        footfall_[side] = phase;
      }
    }
  }
}

void RagdollAnimator::PlantFeet(float dt) {
  RigidBody* root = root_.Get();
  Animator* a = animator_.Get();
  const Vector3 v = root ? Vector3(root->velocity().x, 0, root->velocity().z) : Vector3(0);
  const float speed = glm::length(v);
  float cycle = 1;
  const AnimationClip* clip = a ? WalkClip(&cycle) : nullptr;
  const bool walking = plantFeet && root && clip && !freeFall_ && !getUp_.active && !bones_.empty() &&
                       !bones_.front().detached && speed > kMoveSpeed && a->IsInState(walkState);
  const bool starting = walking && walkWeight_ <= 0;
  walking_ = walking;
  walkWeight_ = std::clamp(walkWeight_ + (walking ? dt : -dt) / kPlantFade, 0.0f, 1.0f);
  if (walkWeight_ <= 0) {
    for (auto& p : plant_) p = Plant{};
    hipDrop_ = 0;
    return;
  }
  if (clip && clip != footfallClip_) FindFootfalls(*clip);
  const Vector3 rootPos = root->transform().position();
  const Quaternion rootRot = root->transform().rotation();
  const Quaternion rootInv = glm::inverse(rootRot);
  std::array<Vector3, HumanBones::Count> pos;
  std::array<Quaternion, HumanBones::Count> rot;
  Forward(pose_, rootPos, rootRot, pos, rot);
  const float floorAnkle = rootPos.y + ankleRestHeight_;
  const Vector3 dir = speed > 1e-3f ? v / speed : rootRot * Vec3::forward;
  // Steps are measured from where the hips really are, which may lag the animation.
  const RigidBody* pelvisBody = bones_.front().body.Get();
  const Vector3 hipsAt = pelvisBody ? pelvisBody->position() : pos[0];
  const Vector3 hips(hipsAt.x, 0, hipsAt.z);
  // The clip's rhythm sets when each foot is down: for the half stride after it is furthest
  // ahead, or, in a fast walk, the middle part of that: a foot lands no further ahead of the
  // hips than the legs reach without sinking them much, and leaves as far behind.
  const float stepHalf = std::min(0.25f * speed * cycle, kMaxStepHalf - kStepHalfPerSpeed * speed);
  const float stance = speed > 1e-3f ? std::min(2.0f * stepHalf / speed, 0.5f * cycle) : 0.5f * cycle;
  const float landAt = 0.5f * (0.5f * cycle - stance);  // after the footfall of the clip
  const float swing = std::max(0.05f, cycle - stance);
  const float height = std::min(kStepHeight + kStepHeightPerSpeed * speed, 0.25f);
  const float phase = a->normalizedTime() - std::floor(a->normalizedTime());
  for (int side = 0; side < 2; ++side) {
    Plant& p = plant_[side];
    const size_t ankle = size_t(kAnkle[side]);
    const float since = (phase - footfall_[side] - std::floor(phase - footfall_[side])) * cycle;
    const bool down = walking && since >= landAt && since < landAt + stance;
    p.swing = std::clamp((since - landAt - stance + (since < landAt ? cycle : 0.0f)) / swing, 0.0f, 1.0f);
    const RagdollBone* leg = FindBone(int(kKnee[side]));
    const bool legOk = leg && !leg->detached;
    const Vector3 rel = rootInv * (pos[ankle] - pos[0]);
    const Vector3 here(pos[ankle].x, floorAnkle, pos[ankle].z);
    if (starting) {
      // Walking starts from where the feet are.
      p = Plant{};
      p.planted = down && legOk;
      p.aim = here;
      p.point = p.lift = here;
      p.rotation = rootRot * footRest_[size_t(side)];
      continue;
    }
    if (!walking) continue;  // easing out: the feet stay as they were
    if (down) p.early = false;
    if (p.planted && ((!down && !p.early) || !legOk)) {
      p.planted = false;
      p.early = false;
      p.lift = p.point;
    } else if (!p.planted && down && legOk) {
      p.planted = true;
      p.gripped = false;
      const Vector3 at = hips + rootRot * Vector3(rel.x, 0, 0) + dir * stepHalf;
      p.point = Vector3(at.x, floorAnkle, at.z);
      p.rotation = rootRot * footRest_[size_t(side)];
    }
    p.swingLeft = (1 - p.swing) * swing;
  }
  // The hips come down as far as the planted legs need to reach their feet, and rise again
  // slowly, so a stride with both feet up does not bob.
  float need = 0;
  for (int side = 0; side < 2; ++side) {
    Plant& p = plant_[side];
    if (!p.planted) continue;
    const Vector3 hip = pos[size_t(kHip[side])] + Vector3(hipsAt.x - pos[0].x, 0, hipsAt.z - pos[0].z);
    const float length = glm::length(restOffset_[size_t(kKnee[side])]) + glm::length(restOffset_[size_t(kAnkle[side])]);
    const float reach = kPlantReach * length;
    const Vector3 d = p.point - hip;
    const float across = glm::length(Vector3(d.x, 0, d.z));
    const float n = across < reach ? (hip.y - p.point.y) - std::sqrt(reach * reach - across * across) : kMaxHipDrop + 1;
    if (n > kMaxHipDrop) {
      // Out of reach (the root turned or jumped): this step is over.
      p.planted = false;
      p.lift = p.point;
      continue;
    }
    need = std::max(need, n);
  }
  hipDrop_ = std::max(need, hipDrop_ - kHipRise * dt);
  if (hipDrop_ > 0) {
    pose_.pelvisOffset.y -= hipDrop_ * walkWeight_;
    Forward(pose_, rootPos, rootRot, pos, rot);
  }
  const HumanPose animated = pose_;
  for (int side = 0; side < 2; ++side) {
    Plant& p = plant_[side];
    const size_t hip = size_t(kHip[side]), knee = size_t(kKnee[side]), foot = size_t(kAnkle[side]);
    Vector3 ankle = p.point;
    if (!p.planted) {
      // The swing: from where the foot left the floor to where it will land, over the floor.
      const float s = p.swing;
      const Vector3 rel = rootInv * (pos[foot] - pos[0]);
      const Vector3 land = hips + rootRot * Vector3(rel.x, 0, 0) + dir * (speed * p.swingLeft + stepHalf);
      p.land = Vector3(land.x, p.point.y, land.z);
      // Up before forward, and down after: a foot on the floor does not skate.
      const float f = std::clamp((s - kLiftShareOfSwing) / (1 - 2 * kLiftShareOfSwing), 0.0f, 1.0f);
      const float e = f * f * (3 - 2 * f);
      ankle = Vector3(p.lift.x, 0, p.lift.z) + (Vector3(land.x, 0, land.z) - Vector3(p.lift.x, 0, p.lift.z)) * e;
      ankle.y = floorAnkle + height * std::sin(3.14159265f * s);
      // A swinging leg is never reached out straight: near full reach the knee's angle
      // turns fast for a small change, and the leg would be flung.
      const Vector3 hipAt = pos[hip] + Vector3(hipsAt.x - pos[0].x, 0, hipsAt.z - pos[0].z);
      const float length = glm::length(restOffset_[knee]) + glm::length(restOffset_[foot]);
      const Vector3 d = ankle - hipAt;
      if (glm::length(d) > kSwingReach * length) ankle = hipAt + d * (kSwingReach * length / glm::length(d));
    }
    p.aimVelocity = p.hasAim ? ClampMagnitude((ankle - p.aim) / dt, kMaxAimSpeed) : Vector3(0);
    p.aim = ankle;
    p.hasAim = true;
    HumanPose solved = animated;
    // The leg is bent for the hips where they are, so it holds the foot and the body where
    // they are rather than pushing one of them toward where the animation wanted the hips.
    auto body = pos;
    auto bodyRot = rot;
    if (pelvisBody) {
      // Along the floor, that is; their height is the one the hip pin is taking them to.
      const Vector3 at = pelvisBody->position();
      body[0] = Vector3(at.x, pos[0].y, at.z);
      body[hip] = body[0] + bodyRot[0] * restOffset_[hip];
    }
    p.swingRotation = rootRot * AngleAxis(-kSwingToeUp, Vec3::right) * footRest_[size_t(side)];
    SolveLeg(side, body, bodyRot, ankle, p.planted ? p.rotation : p.swingRotation, solved);
    p.kneeAim = body[hip] + bodyRot[0] * restRotation_[hip] * solved.rotations[hip] * restOffset_[knee];
    pose_.rotations[hip] = Slerp(animated.rotations[hip], solved.rotations[hip], walkWeight_);
    pose_.rotations[knee] = Slerp(animated.rotations[knee], solved.rotations[knee], walkWeight_);
    pose_.rotations[foot] = Slerp(animated.rotations[foot], solved.rotations[foot], walkWeight_);
  }
}

void RagdollAnimator::LoadFoot(int side, bool on) {
  btRigidBody*& loaded = loadedFoot_[side];
  const RagdollBone* foot = FindFoot(side == 0);
  RigidBody* rb = foot ? foot->body.Get() : nullptr;
  btRigidBody* h = rb && !rb->isKinematic() ? rb->handle() : nullptr;
  if (on == (loaded != nullptr) && (!on || loaded == h)) return;
  // A body rebuilt since it was loaded already has its own mass again.
  if (loaded && loaded == h) {
    const Vector3 inertia = rb->inertiaTensor();
    h->setMassProps(rb->mass(), btVector3(inertia.x, inertia.y, inertia.z));
    h->updateInertiaTensor();
    h->setGravity(h->getGravity());
  }
  loaded = nullptr;
  if (!on || !h || !(rb->mass() > 0)) return;
  // The foot a person stands on carries their weight, and that is what holds it to the
  // floor; here the hip pin carries most of it, so the planted foot is made that heavy.
  const Vector3 inertia = rb->inertiaTensor() * kPlantedFootLoad;
  h->setMassProps(rb->mass() * kPlantedFootLoad, btVector3(inertia.x, inertia.y, inertia.z));
  h->updateInertiaTensor();
  h->setGravity(h->getGravity());
  loaded = h;
}

void RagdollAnimator::HoldPlantedFeet(float dt) {
  for (int side = 0; side < 2; ++side) {
    Plant& p = plant_[side];
    const RagdollBone* foot = FindFoot(side == 0);
    RigidBody* rb = foot ? foot->body.Get() : nullptr;
    // Stopped or limp, the feet let go at once (the legs ease back into the animation).
    if (!walking_ || walkWeight_ <= 0 || !rb || foot->detached || !rb->handle() || rb->isKinematic()) {
      LoadFoot(side, false);
      p.gripped = p.hasKnee = false;
      continue;
    }
    const Vector3 at = rb->position();
    const float above = at.y - p.point.y;
    if (!p.planted && p.swing > 0.5f && above <= kEarlyLanding &&
        glm::length(Vector3(p.land.x - at.x, 0, p.land.z - at.z)) < kEarlyReach) {
      // A foot that comes down before its time is down: it stays where it met the floor.
      p.planted = p.early = true;
      p.point = Vector3(at.x, p.point.y, at.z);
      p.rotation = p.swingRotation;
    }
    // A planted foot grips once it is on the floor, where it came down, and lets go when it
    // leaves it.
    if (!p.planted || above > kGripRelease) p.gripped = false;
    if (p.planted && !p.gripped && above <= kEarlyLanding) {
      p.gripped = true;
      p.point = Vector3(at.x, p.point.y, at.z);
    }
    LoadFoot(side, p.gripped);
    if (!p.gripped) {
      // A foot off the floor is carried along its path (or, planted but not down yet, to
      // its place), so it lands where the step was meant to. The shin goes with it, or the
      // foot alone would drag a lagging leg.
      if (!p.hasAim) continue;
      if (!p.planted && p.swing > 0.05f && p.swing < 0.9f && above < kSwingClear) {
        // A swinging foot that drops to the floor would drag along it and brake the body:
        // it is lifted clear.
        btRigidBody& h = *rb->handle();
        const btVector3 bv = h.getLinearVelocity();
        const float up = (kSwingClear - above) / dt;
        if (bv.y() < up) {
          if (!h.isActive()) h.activate(true);
          h.setLinearVelocity(btVector3(bv.x(), up, bv.z()));
        }
      }
      const float k = Cap(kSwingStiffness * walkWeight_, dt);
      RagdollMotor::PinPosition(*rb->handle(), at, p.aim, p.aimVelocity, k, dt);
      const RagdollBone* shin = FindBone(int(kKnee[side]));
      RigidBody* sb = shin ? shin->body.Get() : nullptr;
      const Vector3 knee = p.kneeAim;
      if (sb && !shin->detached && sb->handle() && !sb->isKinematic() && p.hasKnee)
        RagdollMotor::PinPosition(*sb->handle(), sb->position(), knee, ClampMagnitude((knee - p.knee) / dt, kMaxAimSpeed), k, dt);
      p.knee = knee;
      p.hasKnee = true;
      continue;
    }
    p.hasKnee = false;
    btRigidBody& h = *rb->handle();
    const btVector3 bv = h.getLinearVelocity();
    const Vector3 vel(bv.x(), 0, bv.z());
    const Vector3 error(p.point.x - at.x, 0, p.point.z - at.z);
    const Vector3 want = RagdollMotor::SpringVelocity(error, vel, Cap(kGripStiffness * walkWeight_, dt), dt);
    if (!h.isActive()) h.activate(true);
    h.setLinearVelocity(btVector3(want.x, bv.y(), want.z));
  }
}

void RagdollAnimator::ComputeTargets() {
  prevTargetRot_ = targetRot_;
  Vector3 rootPos = gameObject()->transform().position();
  Quaternion rootRot = gameObject()->transform().rotation();
  // The transform, not the body: the root may have been placed since the last step.
  if (RigidBody* root = root_.Get()) {
    rootPos = root->transform().position();
    rootRot = root->transform().rotation();
  }
  std::array<Vector3, HumanBones::Count> pos;
  std::array<Quaternion, HumanBones::Count> rot;
  Forward(pose_, rootPos, rootRot, pos, rot);
  targetPos_.assign(pos.begin(), pos.end());
  targetRot_.assign(rot.begin(), rot.end());
}

void RagdollAnimator::UpdateBroken() {
  bool changed = false;
  for (auto& b : bones_) {
    // A joint that broke, or that was destroyed, no longer holds the limb.
    if (b.parent >= 0 && b.hadJoint && !b.broken && (!b.joint || b.joint->broken())) b.broken = changed = true;
    b.detached = b.broken || (b.parent >= 0 && bones_[static_cast<size_t>(b.parent)].detached);
  }
  if (changed) subtreeStale_ = true;
}

void RagdollAnimator::GatherState() {
  const size_t n = bones_.size();
  state_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    BodyState& st = state_[i];
    RigidBody* rb = bones_[i].body.Get();
    st.valid = rb && rb->handle() && !rb->isKinematic();
    // The piece a bone belongs to: the highest bone reached without crossing a broken joint.
    const int parent = bones_[i].parent;
    st.piece = (parent < 0 || bones_[i].broken) ? static_cast<int>(i) : state_[static_cast<size_t>(parent)].piece;
    if (!st.valid) continue;
    st.mass = rb->mass();
    st.com = rb->worldCenterOfMass();
    st.position = rb->position();
    st.rotation = rb->rotation();
    st.v = rb->velocity();
    st.w = rb->angularVelocity();
    const Vector3 own = rb->inertiaTensor();
    st.spin = (own.x + own.y + own.z) / 3.0f;
    st.dv = Vector3(0);
    st.dw = Vector3(0);
  }
}

bool RagdollAnimator::InSubtree(size_t j, size_t root) const {
  for (int k = static_cast<int>(j); k >= 0; k = bones_[static_cast<size_t>(k)].parent) {
    if (k == static_cast<int>(root)) return true;
    if (bones_[static_cast<size_t>(k)].broken) return false;
  }
  return false;
}

void RagdollAnimator::StepMuscles(float dt) {
  GatherState();
  const size_t n = bones_.size();
  const float power = std::clamp(std::isfinite(musclePower) ? musclePower : 0.0f, 0.0f, 1.0f) *
                      (freeFall_ ? std::clamp(freeFallMuscleScale, 0.0f, 1.0f) : 1.0f);
  const float base = power * std::max(0.0f, jointSpring) * kSpringToStiffness;
  RagdollBone& hips = bones_.front();
  const bool pinned = !freeFall_ && state_[0].valid && !hips.detached;
  float pinScale = 0;
  if (pinned) {
    pinScale = std::min(1.0f, std::max(0.0f, hipPinSpring) / kFullLiftSpring);
    if (getUp_.active) pinScale *= std::min(1.0f, getUp_.time / (0.15f * getUp_.duration));
  }
  if (subtreeStale_ || inSubtree_.size() != n * n) {
    inSubtree_.assign(n * n, 0);
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < n; ++j) inSubtree_[i * n + j] = InSubtree(j, i);
    subtreeStale_ = false;
  }
  for (size_t i = 0; i < n; ++i) {
    RagdollBone& b = bones_[i];
    if (b.parent < 0 || b.broken || !state_[i].valid || !state_[static_cast<size_t>(b.parent)].valid) continue;
    const size_t pi = static_cast<size_t>(b.parent);
    const int side = HumanBones::ArmSide(b.bone);
    float mult = std::max(0.0f, side == 1 ? leftArmForce : side == 2 ? rightArmForce : 1.0f);
    // Ankles stay soft: a stiff ankle on a flat foot fights the floor and the foot chatters.
    if (HumanBones::IsFoot(b.bone)) mult *= kAnkleShare;
    // Hips and knees carry the body.
    if (IsLegBone(b.bone)) mult *= kLegStrength;
    const float k = Cap(base * mult, dt);
    if (k <= 0) continue;
    const size_t cs = static_cast<size_t>(b.bone), ps = static_cast<size_t>(bones_[pi].bone);
    const Quaternion target = glm::inverse(targetRot_[ps]) * targetRot_[cs];
    const Quaternion before = glm::inverse(prevTargetRot_[ps]) * prevTargetRot_[cs];
    const Vector3 error = RagdollMotor::RotationError(state_[i].rotation, state_[pi].rotation * target);
    // The animation's own turning speed, so fast clips are followed rather than lagged.
    const Vector3 lead = ClampMagnitude(
        RagdollMotor::RotationError(state_[pi].rotation * before, state_[pi].rotation * target) / dt, kMaxLead);
    const Vector3 rel = state_[i].w - state_[pi].w - lead;
    const Vector3 change = (RagdollMotor::SpringVelocity(error, rel, k, dt) - rel) * kMuscleRelax;
    // The limb with all that hangs from it turns about the joint as one piece, the rest of
    // its piece the other way, split by their inertia; so a muscle leaves the joints
    // further out as they were. The pinned hips make their side much heavier.
    const Vector3 joint = state_[i].position;
    float ic = 0, ir = 0;
    bool restPinned = false;
    const char* inSub = &inSubtree_[i * n];
    for (size_t j = 0; j < n; ++j) {
      if (!state_[j].valid || (!inSub[j] && state_[j].piece != state_[pi].piece)) continue;
      const Vector3 d = state_[j].com - joint;
      const float I = state_[j].mass * glm::dot(d, d) + state_[j].spin;
      if (inSub[j]) ic += I;
      else {
        ir += I;
        restPinned = restPinned || j == 0;
      }
    }
    if (restPinned) ir *= 1.0f + 20.0f * pinScale;
    if (ic + ir <= 0) continue;
    const Vector3 wc = change * (ir / (ic + ir));
    const Vector3 wr = -change * (ic / (ic + ir));
    for (size_t j = 0; j < n; ++j) {
      if (!state_[j].valid || (!inSub[j] && state_[j].piece != state_[pi].piece)) continue;
      const Vector3& w = inSub[j] ? wc : wr;
      state_[j].dw += w;
      state_[j].dv += glm::cross(w, state_[j].com - joint);
    }
  }
  // The hip pin moves the whole doll toward the animated hips, and lifts part of its weight.
  if (pinned && pinScale > 0) {
    const float k = std::max(0.0f, hipPinSpring) * (getUp_.active ? std::min(1.0f, getUp_.time / (0.15f * getUp_.duration)) : 1.0f);
    float mass = 0, inertia = 0;
    const Vector3 centre = state_[0].com;
    for (size_t j = 0; j < n; ++j) {
      if (!state_[j].valid || state_[j].piece != 0) continue;
      const Vector3 d = state_[j].com - centre;
      mass += state_[j].mass;
      inertia += state_[j].mass * glm::dot(d, d) + state_[j].spin;
    }
    const Vector3 rootVel = root_ ? root_->velocity() : Vector3(0);
    const Vector3 v = state_[0].v - rootVel;
    const Vector3 dv = RagdollMotor::SpringVelocity(targetPos_[0] - state_[0].position, v, Cap(k / std::max(mass, 0.01f), dt), dt) - v +
                       Vector3(0, 9.81f * dt * kLiftShare * pinScale, 0);
    const Vector3 w = state_[0].w;
    const Vector3 dw =
        RagdollMotor::SpringVelocity(RagdollMotor::RotationError(state_[0].rotation, targetRot_[0]), w, Cap(k * kSpringToStiffness, dt), dt) - w;
    (void)inertia;
    for (size_t j = 0; j < n; ++j) {
      if (!state_[j].valid || state_[j].piece != 0) continue;
      state_[j].dv += dv + glm::cross(dw, state_[j].com - centre);
      state_[j].dw += dw;
    }
  }
  for (size_t j = 0; j < n; ++j) {
    BodyState& st = state_[j];
    if (!st.valid) continue;
    if (glm::dot(st.dv, st.dv) + glm::dot(st.dw, st.dw) < 1e-10f) continue;
    btRigidBody* h = bones_[j].body->handle();
    if (!h->isActive()) {
      // A doll at rest sleeps: muscles that only hold a limb against the floor nudge it by
      // less than a sleeping body may move, and that does not wake it. A real change does.
      const float lin = h->getLinearSleepingThreshold(), ang = h->getAngularSleepingThreshold();
      if (glm::dot(st.dv, st.dv) < lin * lin && glm::dot(st.dw, st.dw) < ang * ang) continue;
      h->activate(true);
    }
    h->setLinearVelocity(h->getLinearVelocity() + btVector3(st.dv.x, st.dv.y, st.dv.z));
    h->setAngularVelocity(h->getAngularVelocity() + btVector3(st.dw.x, st.dw.y, st.dw.z));
  }
  const Vector3 rootVel = root_ ? root_->velocity() : Vector3(0);
  const float pull = std::max(getUpPull_, 1.0f - std::clamp(ragdollBlend, 0.0f, 1.0f));
  if (pull > 0) {
    for (auto& b : bones_) {
      RigidBody* rb = b.body.Get();
      if (b.detached || !rb || !rb->handle() || rb->isKinematic()) continue;
      const size_t s = static_cast<size_t>(b.bone);
      RagdollMotor::PinPosition(*rb->handle(), rb->position(), targetPos_[s], rootVel, Cap(pull * kPullStiffness, dt), dt);
      RagdollMotor::PinRotation(*rb->handle(), rb->rotation(), targetRot_[s], Cap(pull * kPullStiffness, dt), dt);
    }
  }
}

void RagdollAnimator::StepImpacts(float dt) {
  for (auto& im : impacts_) {
    RigidBody* rb = im.body.Get();
    if (!rb) {
      im.left = -1;
      continue;
    }
    if (im.spread) {
      const float part = im.duration <= dt ? 1.0f : std::min(im.left, dt) / im.duration;
      rb->AddForce(im.dv * part, ForceMode::VelocityChange);
    } else {
      rb->AddForce(im.dv, ForceMode::VelocityChange);
    }
    im.left -= dt;
  }
  std::erase_if(impacts_, [](const Impact& im) { return im.left <= 1e-6f; });
}

void RagdollAnimator::FixedUpdate() {
  if (!ready_ && !Setup()) return;
  const float dt = Time::deltaTime();
  if (!(dt > 0)) return;
  StepFades(dt);
  StepRoot(dt);
  StepPose(dt);
  UpdateBroken();
  PlantFeet(dt);
  ComputeTargets();
  if (!bones_.empty()) StepMuscles(dt);
  HoldPlantedFeet(dt);
  StepFeet(dt);
  StepImpacts(dt);
}

Vector3 RagdollAnimator::AnimatedPosition(int humanBone) const {
  if (humanBone < 0 || humanBone >= static_cast<int>(targetPos_.size())) return Vector3(0);
  return targetPos_[static_cast<size_t>(humanBone)];
}

Quaternion RagdollAnimator::AnimatedRotation(int humanBone) const {
  if (humanBone < 0 || humanBone >= static_cast<int>(targetRot_.size())) return Quaternion(1, 0, 0, 0);
  return targetRot_[static_cast<size_t>(humanBone)];
}

float RagdollAnimator::pelvisRestHeight() const { return restOffset_[0].y; }

}  // namespace Engine

ORVIK_REGISTER_COMPONENT(Engine::RagdollAnimator)
