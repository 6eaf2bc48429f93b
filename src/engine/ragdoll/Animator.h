#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ragdoll/AnimatorController.h"
#include "engine/ragdoll/HumanPose.h"

namespace Engine {

// Plays a humanoid state machine (`controller` names assets/animations/<controller>.json):
// boolean parameters, named states, transitions on the parameters, direct plays and timed
// cross-fades, and clip events sent to the AnimationEventReceiver components of this object.
// It advances in FixedUpdate by itself, or is advanced by a RagdollAnimator on its object,
// which reads `pose()` as the target the ragdoll's muscles follow. A disabled animator holds
// its last pose. Layer 0 is the base; override layers of the controller lie over it on their
// bone masks, each with its own state, fades and weight. Clips with "transforms" tracks move
// child objects of the animator (a machine's moving parts) as the base layer's pose has them;
// a part the playing state does not key stays where it was left.
class Animator : public Component {
  ORVIK_COMPONENT(Animator)
 public:
  std::string controller = "HumanoidController";
  float speed = 1.0f;  // playback scale for every state

  void Start() override;
  void FixedUpdate() override;

  void SetBool(const std::string& parameter, bool value);
  bool GetBool(const std::string& parameter) const;
  bool HasParameter(const std::string& parameter) const;
  // Starts the state at `normalizedTime` (0..1 of its clip) at once.
  void Play(const std::string& state, int layer = 0, float normalizedTime = 0.0f);
  // Blends from the pose now shown into the state (from its start) over `duration` seconds.
  void CrossFade(const std::string& state, float duration, int layer = 0);

  // Moves time on by dt: transitions, clip time, events, pose.
  void Advance(float dt);
  // Every layer's pose laid over the base on its mask.
  const HumanPose& pose() const { return pose_; }
  const std::string& currentState(int layer = 0) const;
  bool IsInState(const std::string& state, int layer = 0) const { return currentState(layer) == state; }
  // Seconds the layer's state has played, and that as a fraction of its clip.
  float stateTime(int layer = 0) const;
  float normalizedTime(int layer = 0) const;
  bool inTransition(int layer = 0) const;
  // 1 + the controller's override layers (1 before it is loaded).
  int layerCount() const { return static_cast<int>(std::max<size_t>(1, layers_.size())); }
  // An override layer's weight (0..1), starting at the controller's; layer 0 is always 1.
  void SetLayerWeight(int layer, float weight);
  float layerWeight(int layer) const;
  const AnimatorController* controllerData() const { return data_.get(); }
  // Plays this state machine instead of the `controller` file, from its default states (null:
  // the file again).
  void SetController(std::shared_ptr<const AnimatorController> data);
  // A ragdoll on the object advances the animator itself, before it reads the pose.
  void SetDriven(bool driven) { driven_ = driven; }

  static void DeclareFields(auto& f) { f("controller", &Animator::controller)("speed", &Animator::speed); }

 private:
  // One layer as it plays.
  struct Playing {
    int state = -1;
    int entered = 0;  // counts entries, so a receiver's switch during events is seen
    float time = 0;
    float weight = 1;
    HumanPose pose;    // this layer's own pose
    float cover = 0;   // how much of it shows (override layers: 0 in a state without a clip)
    HumanPose fadeFrom;
    float fadeFromCover = 0;
    float fadeTime = 0;
    float fadeDuration = 0;
  };

  bool EnsureLoaded();
  void Reset();  // parameters off, every layer in its default state
  const std::vector<AnimatorController::State>& States(int layer) const;
  const std::vector<AnimatorController::Transition>& Transitions(int layer) const;
  int FindState(int layer, const std::string& state);
  void Enter(int layer, int state, float normalizedTime);
  void StartFade(int layer, float duration);
  bool LayerOk(int layer, const char* what);
  void AdvanceLayer(int layer, float dt);
  void FireEvents(const AnimatorController::State& s, float from, float to);
  void ApplyParts();

  std::shared_ptr<const AnimatorController> data_;
  bool loadTried_ = false;
  bool driven_ = false;
  bool warnedLayer_ = false;
  std::vector<char> params_;
  std::vector<Playing> layers_;
  HumanPose pose_;
  // Moved children by path, with the place and rotation they had when first moved.
  struct BoundPart {
    std::string path;
    Ref<GameObject> object;
    Vector3 restPosition{0};
    Quaternion restRotation{1, 0, 0, 0};
  };
  std::vector<BoundPart> bound_;
};

}  // namespace Engine
