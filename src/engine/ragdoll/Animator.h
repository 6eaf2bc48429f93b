#pragma once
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
// its last pose. There is one layer, 0.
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
  const HumanPose& pose() const { return pose_; }
  const std::string& currentState() const;
  bool IsInState(const std::string& state) const { return currentState() == state; }
  // Seconds the current state has played, and that as a fraction of its clip.
  float stateTime() const { return time_; }
  float normalizedTime() const;
  bool inTransition() const { return fadeDuration_ > 0 && fadeTime_ < fadeDuration_; }
  const AnimatorController* controllerData() const { return data_.get(); }
  // A ragdoll on the object advances the animator itself, before it reads the pose.
  void SetDriven(bool driven) { driven_ = driven; }

  static void DeclareFields(auto& f) { f("controller", &Animator::controller)("speed", &Animator::speed); }

 private:
  bool EnsureLoaded();
  void Enter(int state, float normalizedTime);
  bool LayerOk(int layer, const char* what);
  void FireEvents(const AnimatorController::State& s, float from, float to);

  std::shared_ptr<const AnimatorController> data_;
  bool loadTried_ = false;
  bool driven_ = false;
  bool warnedLayer_ = false;
  std::vector<char> params_;
  int state_ = -1;
  float time_ = 0;
  HumanPose pose_;
  HumanPose fadeFrom_;
  float fadeTime_ = 0;
  float fadeDuration_ = 0;
};

}  // namespace Engine
