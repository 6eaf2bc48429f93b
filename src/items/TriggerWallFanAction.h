#pragma once
#include "engine/physics/PhysicsTypes.h"
#include "items/TriggerAction.h"

namespace Orvik::Helper {

// Blows every doll bone inside its volume from `posStart` toward `posEnd`, weaker with the
// distance from the fan, and lets the doll go limp so the wind carries it.
class TriggerWallFanAction : public TriggerAction {
  ORVIK_COMPONENT(TriggerWallFanAction)
 public:
  float maxDistance = 10;
  float forceApply = 10;
  Engine::ForceMode forceMode = Engine::ForceMode::Force;
  Engine::Ref<Engine::GameObject> posStart;
  Engine::Ref<Engine::GameObject> posEnd;

  static void DeclareFields(auto& f) {
    TriggerAction::DeclareFields(f);
    using W = TriggerWallFanAction;
    f("maxDistance", &W::maxDistance)("forceApply", &W::forceApply)("forceMode", &W::forceMode)(
        "posStart", &W::posStart)("posEnd", &W::posEnd);
  }

  void Start() override;
  void OnTriggerStay(Engine::Collider& other) override;
  // The wind's force at `distance` from the fan.
  float ForceAt(float distance) const;
};

}  // namespace Orvik::Helper
