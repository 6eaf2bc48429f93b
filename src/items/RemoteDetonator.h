#pragma once
#include "items/ClickItemAction.h"

namespace Orvik::Action {

class ExplosiveAction;

// The hand-held trigger of a remote charge. It comes with its charge (as a child of the charge's
// template), leaves it when the charge is placed so the two move apart, sets it off on a click,
// and goes itself a little after its charge is gone.
class RemoteDetonator : public ClickItemAction {
  ORVIK_COMPONENT(RemoteDetonator)
 public:
  Engine::Ref<ExplosiveAction> charge;
  float lifeAfterCharge = 1.5f;

  static void DeclareFields(auto& f) {
    f("charge", &RemoteDetonator::charge)("lifeAfterCharge", &RemoteDetonator::lifeAfterCharge);
  }

  void Start() override;
  void Update() override;
  void HandleSingleClick(float delayAction, std::function<void()> onComplete = {}) override;

 private:
  bool paired_ = false;
  float orphaned_ = 0;
};

}  // namespace Orvik::Action
