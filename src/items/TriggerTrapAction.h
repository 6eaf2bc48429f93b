#pragma once
#include "items/TriggerAction.h"

namespace Orvik::Helper {

// Hits the first doll bone that enters it, once, with machine damage and a push from
// `posStart` toward `posEnd`; spent until its machine re-arms it.
class TriggerTrapAction : public TriggerAction {
  ORVIK_COMPONENT(TriggerTrapAction)
 public:
  Engine::Ref<Engine::GameObject> posStart;
  Engine::Ref<Engine::GameObject> posEnd;

  static void DeclareFields(auto& f) {
    TriggerAction::DeclareFields(f);
    f("posStart", &TriggerTrapAction::posStart)("posEnd", &TriggerTrapAction::posEnd);
  }

  void Start() override;
  void OnTriggerEnter(Engine::Collider& other) override;
};

}  // namespace Orvik::Helper
