#pragma once
#include <string>

#include "engine/core/Fields.h"

namespace Orvik::Action {

// The doll's posture component. Held items take their drag depth from its balance point;
// posture and getting up build on this.
class ActionDragDoll : public Engine::Component {
  ORVIK_COMPONENT(ActionDragDoll)
 public:
  Engine::Ref<Engine::GameObject> rtBalancePoint;
  // The doll's id, given by its controller before this starts; names the bones.
  std::string ragdoll_id;

  // Limp muscles and free fall.
  void SetDead() {}
  // Destroys every bone object of the doll, torn-off limbs included.
  void DestroyAllPath() {}
  // The pelvis bone of the physical ragdoll.
  Engine::GameObject* GetRootBone() const { return nullptr; }
  float HipSpringInit() const { return hipSpringInit_; }
  void SetHipSpringInit(float spring) { hipSpringInit_ = spring; }

  static void DeclareFields(auto& f) {
    f("rtBalancePoint", &ActionDragDoll::rtBalancePoint)("ragdoll_id", &ActionDragDoll::ragdoll_id);
    f.template Property<float>(
        "HipSpringInit", [](const ActionDragDoll& a) { return a.HipSpringInit(); },
        [](ActionDragDoll& a, float v) { a.SetHipSpringInit(v); });
  }

 private:
  float hipSpringInit_ = 20000;
};

}  // namespace Orvik::Action
