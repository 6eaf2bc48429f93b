#pragma once
#include "engine/physics/PhysicsTypes.h"
#include "engine/core/Fields.h"

namespace Engine {
class Collider;
}
namespace Orvik::Action {
class ExplosiveAction;
}

namespace Orvik::Data {

// Pulls the doll bones in its volume round its centre, then sets off its explosive.
class BlackHole : public Engine::Component {
  ORVIK_COMPONENT(BlackHole)
 public:
  float timeExplose = 8;
  Engine::Ref<Orvik::Action::ExplosiveAction> explosiveAction;
  bool actionExplose = false;
  float forceApply = 10;
  Engine::ForceMode forceMode = Engine::ForceMode::Force;
  // The pull keeps turning bones round the centre; without this they gather speed until they
  // fly out of reach.
  float holdDamping = 0;

  static void DeclareFields(auto& f) {
    using B = BlackHole;
    f("timeExplose", &B::timeExplose)("explosiveAction", &B::explosiveAction)("actionExplose", &B::actionExplose)(
        "forceApply", &B::forceApply)("forceMode", &B::forceMode)("holdDamping", &B::holdDamping);
  }

  void Start() override;
  void OnTriggerStay(Engine::Collider& other) override;
  void Explose();
};

}  // namespace Orvik::Data
