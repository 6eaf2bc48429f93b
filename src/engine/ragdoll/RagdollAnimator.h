#pragma once
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/physics/RaycastHit.h"
#include "engine/ragdoll/HumanPose.h"
#include "engine/ragdoll/RagdollBone.h"

class btRigidBody;

namespace Engine {

class AnimationClip;
class Animator;
class LimbContactReporter;
class RagdollEventReceiver;
class RigidBody;

// How a fallen ragdoll lies, for choosing its get-up.
enum class RagdollLyingPose { None, Back, Front };

// The physical ragdoll animator. It sits on a doll's root object next to an Animator; below
// it are the walking root (an object named `rootName` with a RigidBody whose velocity the game
// sets; it is kept on the ground) and the bone objects, named after HumanBones, each with a
// RigidBody, colliders and (all but the pelvis) a CharacterJoint to its parent bone. Every
// physics step the animator's pose, placed on the walking root, becomes the target the bones
// follow: muscles turn each bone toward its animated rotation relative to its parent, a hip
// pin holds the pelvis at its animated place, and, while getting up or when the ragdoll blend
// is below 1, every bone is pulled to its animated place in the world. In free fall the pin
// lets go and the muscles weaken: the doll is a limp ragdoll.
class RagdollAnimator : public Component {
  ORVIK_COMPONENT(RagdollAnimator)
 public:
  // Configuration.
  float musclePower = 0.8f;      // 0..1
  float jointSpring = 7000.0f;   // muscle stiffness scale
  float hipPinSpring = 10000.0f;
  float rightArmForce = 1.0f;
  float leftArmForce = 1.0f;
  float ragdollBlend = 1.0f;     // 1: the bones are fully physical; 0: held on the animation
  float freeFallMuscleScale = 0.3f;  // muscles in free fall are this much of their power
  float jointBreakForce = 60000.0f;  // newtons; given to every joint at set-up
  bool includeFeet = true;           // the feet of the template join as foot bones at set-up
  std::string rootName = "Root";
  uint32_t groundMask = ~(1u << 8);  // ground for the walking root: not the ragdoll layer
  std::string getUpFromBack = "GetUp_Back";
  std::string getUpFromFront = "GetUp_Front";
  std::string walkParameter = "Walking";  // set while the walking root moves; empty: left alone
  std::string walkState = "Walk";
  // m/s the walk clip covers played at speed 1 with its own stride. Faster walks lengthen the
  // stride (up to `maxStrideScale` times) as well as the cadence.
  float walkClipSpeed = 1.4f;
  float maxStrideScale = 2.0f;
  bool faceMoveDirection = true;
  // While walking, a foot that comes down stays where it landed until the animation lifts it:
  // the leg reaches it (and the hips drop as far as the leg needs), and a floor-level pull
  // holds the physical foot there like a shoe's grip.
  bool plantFeet = true;
  Ref<GameObject> eventTarget;
  bool reportOnlyInFreeFall = false;
  bool debugLog = false;

  static constexpr int RagdollLayer = 8;

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void FixedUpdate() override;

  // ---- state
  bool isReady() const { return ready_; }
  bool isFreeFall() const { return freeFall_; }
  bool isGettingUp() const { return getUp_.active; }
  Animator* animator() const;
  RigidBody* walkingRoot() const;
  // The chain of bones, pelvis first (each `next` leads on); the feet are not in it.
  std::vector<const RagdollBone*> chain() const;
  // Every bone the ragdoll drives (the chain, then any feet), by index.
  const std::vector<RagdollBone>& allBones() const { return bones_; }
  const RagdollBone* FindBone(int humanBone) const;
  const RagdollBone* leftFoot() const { return FindFoot(true); }
  const RagdollBone* rightFoot() const { return FindFoot(false); }
  // Registers a foot bone (an object with a RigidBody below the lower leg) after set-up.
  bool RegisterFootBone(bool left, GameObject* bone);
  // Marks the bone's joint as broken (a torn-off limb) without waiting for the physics.
  void SetBoneBroken(const RigidBody* body);

  // ---- operations
  void SetFreeFall(bool on, float delay = 0.0f);
  void SwitchAnimatorOn();
  void FadeMusclePower(float target, float duration, float delay = 0.0f);
  void FadeRagdollBlend(float target, float duration, float delay = 0.0f);
  void StopFades();
  // A push (N*s) on the doll as a whole: every bone gets the same velocity change, impulse over
  // the bones' total mass. The walking root takes no forces (only the walk moves it), so a push
  // meant for "the doll's body" comes here.
  void AddImpulse(const Vector3& impulse);
  // The velocity change `dv` given to one limb, spread over `duration` (0: at once).
  void LimbImpact(RigidBody* limb, const Vector3& dv, float duration);
  void ImpactAllLimbs(const Vector3& dv, float duration);
  // Every bone gets p / (divisor * its distance to `point`); the one whose body's object is
  // named `tornBone` 5000 times less. Duration 0: once; else at every step until it is over.
  void DistanceWeightedImpact(const Vector3& p, float duration, const Vector3& point, float divisor,
                              const std::string& tornBone);
  // Stands the doll up from where it lies, in the pose it lies in, over `duration` seconds.
  void GetUpWithoutTurning(uint32_t mask, float targetBlend, float targetMuscle, float duration);
  RagdollLyingPose CanGetUp(float tolerance = 0.35f, bool allowSides = false) const;
  bool ProbeGroundBelowHips(uint32_t mask, float distance = 0.6f, RaycastHit* hit = nullptr) const;
  // Fastest linear and angular speed of the pelvis and spine (the chest is left out).
  float SpineLimbSpeed() const;
  float SpineLimbSpin() const;

  // The place and rotation the animation gives a bone now (world).
  Vector3 AnimatedPosition(int humanBone) const;
  Quaternion AnimatedRotation(int humanBone) const;
  // Height of the pelvis above the walking root in the rest pose.
  float pelvisRestHeight() const;

  // ---- from the limb reporters
  void ForwardContact(LimbContactReporter& limb, bool begin);
  void ForwardExplosion(LimbContactReporter& limb, const std::any& damage, float forceApply, float upwards);

  static void DeclareFields(auto& f) {
    using R = RagdollAnimator;
    f("musclePower", &R::musclePower)("jointSpring", &R::jointSpring)("hipPinSpring", &R::hipPinSpring)(
        "rightArmForce", &R::rightArmForce)("leftArmForce", &R::leftArmForce)("ragdollBlend", &R::ragdollBlend)(
        "freeFallMuscleScale", &R::freeFallMuscleScale)("jointBreakForce", &R::jointBreakForce)(
        "includeFeet", &R::includeFeet)("rootName", &R::rootName)("groundMask", &R::groundMask)(
        "getUpFromBack", &R::getUpFromBack)("getUpFromFront", &R::getUpFromFront)(
        "walkParameter", &R::walkParameter)("walkState", &R::walkState)("walkClipSpeed", &R::walkClipSpeed)(
        "maxStrideScale", &R::maxStrideScale)("plantFeet", &R::plantFeet)(
        "faceMoveDirection", &R::faceMoveDirection)("eventTarget", &R::eventTarget)(
        "reportOnlyInFreeFall", &R::reportOnlyInFreeFall)("debugLog", &R::debugLog);
    f.template Property<bool>("freeFall", [](const R& r) { return r.freeFall_; },
                              [](R& r, bool v) { r.SetFreeFall(v); });
    f.template Property<bool>("ready", [](const R& r) { return r.ready_; }, [](R&, bool) {});
    f.template Property<bool>("gettingUp", [](const R& r) { return r.getUp_.active; }, [](R&, bool) {});
  }

 private:
  struct Fade {
    bool active = false;
    float from = 0, to = 0, duration = 0, delay = 0, time = 0;
  };
  struct Impact {
    Ref<RigidBody> body;
    Vector3 dv{0};
    float duration = 0;
    float left = 0;
    bool spread = true;  // dv split over the duration, or all of it at every step
  };
  struct GetUp {
    bool active = false;
    std::shared_ptr<const AnimationClip> clip;
    float time = 0;       // since the start
    float duration = 4;   // T
    float playLength = 2; // seconds the clip is stretched over
    bool rebased = false;
    Vector3 rebase{0};    // pelvis offset moved into the root at the clip's end
  };

  bool Setup();
  bool AddBone(GameObject* object, int humanBone, int parentIndex);
  const RagdollBone* FindFoot(bool left) const;
  void StepFades(float dt);
  void StepRoot(float dt);
  // Height of the first surface below `from`, within `reach`, that is not a loose body.
  static bool FindGround(Vector3 from, float reach, uint32_t mask, float& y);
  void StepPose(float dt);
  void ScaleStride();
  void StepFeet(float dt);
  void PlantFeet(float dt);
  // The walk state's looping clip, and in `cycle` the seconds of one loop as it plays.
  const AnimationClip* WalkClip(float* cycle) const;
  void FindFootfalls(const AnimationClip& clip);
  void HoldPlantedFeet(float dt);
  void LoadFoot(int side, bool on);
  // Places the skeleton of `pose` on the root: every bone's world place and rotation.
  void Forward(const HumanPose& pose, const Vector3& rootPos, const Quaternion& rootRot,
               std::array<Vector3, HumanBones::Count>& pos, std::array<Quaternion, HumanBones::Count>& rot) const;
  // Turns one leg of `pose` (hip and knee, then the foot to `footWorld`) so its ankle reaches
  // `ankle`; false when it cannot reach.
  bool SolveLeg(int side, const std::array<Vector3, HumanBones::Count>& pos,
                const std::array<Quaternion, HumanBones::Count>& rot, const Vector3& ankle, const Quaternion& footWorld,
                HumanPose& pose) const;
  void ComputeTargets();
  void StepMuscles(float dt);
  void StepImpacts(float dt);
  void UpdateBroken();
  struct BodyState {
    bool valid = false;
    int piece = 0;
    float mass = 0, spin = 0;
    Vector3 com{0}, position{0}, v{0}, w{0}, dv{0}, dw{0};
    Quaternion rotation{1, 0, 0, 0};
  };
  void GatherState();
  bool InSubtree(size_t j, size_t root) const;
  RagdollEventReceiver* Receiver();
  static float StepFade(Fade& f, float current, float dt);

  bool ready_ = false;
  bool setupFailed_ = false;
  bool freeFall_ = false;
  float freeFallDelay_ = -1;  // seconds until a delayed switch to free fall
  Ref<Animator> animator_;
  Ref<RigidBody> root_;
  std::vector<RagdollBone> bones_;
  Fade muscleFade_;
  Fade blendFade_;
  std::vector<Impact> impacts_;
  GetUp getUp_;
  HumanPose pose_;                 // the pose the bones follow
  std::vector<Vector3> targetPos_;  // per HumanBone, world
  std::vector<Quaternion> targetRot_;
  std::vector<Quaternion> prevTargetRot_;  // the step before, for the animation's speed
  std::array<Vector3, HumanBones::Count> restOffset_{};
  std::array<Quaternion, HumanBones::Count> restRotation_{};
  Ref<GameObject> receiverTarget_;
  RagdollEventReceiver* receiver_ = nullptr;
  float getUpPull_ = 0;
  float rootFallSpeed_ = 0;  // m/s the walking root falls at while its ground is out of reach
  float strideScale_ = 1;        // the walk's leg and arm swing, eased toward the speed's
  float strideTarget_ = 1;
  // One walking foot: planted where it came down, or swinging to its next step.
  struct Plant {
    bool planted = false;
    bool gripped = false;           // the physical foot has reached the floor this step
    bool early = false;             // it came down before the walk's rhythm set it down
    Quaternion swingRotation{1, 0, 0, 0};  // the foot's rotation in the air: toes up
    Vector3 point{0};               // the ankle's place on the floor while planted (world)
    Vector3 lift{0};                // where it left the floor
    Vector3 land{0};                // where it is to come down
    Quaternion rotation{1, 0, 0, 0};  // the foot's rotation there: flat, as the root faced
    float swing = 0;                // 0..1 through the swing
    float swingLeft = 0;            // seconds until it lands
    Vector3 aim{0}, aimVelocity{0};  // where the ankle is meant to be now (world), and its speed
    bool hasAim = false;
    Vector3 kneeAim{0};             // where the knee is meant to be now (world)
    Vector3 knee{0};                // that, the step before
    bool hasKnee = false;
  };
  Plant plant_[2];
  float hipDrop_ = 0;              // how far the planted legs pull the hips down
  btRigidBody* loadedFoot_[2] = {nullptr, nullptr};  // a planted foot made heavy (see LoadFoot)
  const AnimationClip* footfallClip_ = nullptr;
  float footfall_[2] = {0, 0.5f};  // where in the walk loop each foot is furthest ahead
  bool walking_ = false;
  float walkWeight_ = 0;          // planting eases in and out with walking
  float ankleRestHeight_ = 0.07f;  // the ankle above the root in the rest pose
  std::array<Quaternion, 2> footRest_{};  // each foot's rest rotation relative to the root
  float replant_[2] = {-1, -1};  // seconds into a foot's re-plant (lift, turn, set down); <0: none
  std::vector<BodyState> state_;  // world pull on every bone while getting up (0..1)
  // inSubtree_[i * n + j]: bone j hangs from bone i without a broken joint between; kept
  // until a joint breaks or a bone comes.
  std::vector<char> inSubtree_;
  bool subtreeStale_ = true;
};

}  // namespace Engine
