#pragma once
#include "common/ID_Effect.h"
#include "engine/core/Fields.h"

namespace Orvik::Helper {

// Carried by every effect template: the identifier the effect registry files it under.
class EffectID : public Engine::Component {
  ORVIK_COMPONENT(EffectID)
 public:
  ID_Effect id = ID_Effect::None;

  static void DeclareFields(auto& f) { f("id", &EffectID::id); }
};

}  // namespace Orvik::Helper
