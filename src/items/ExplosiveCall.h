#pragma once
#include <string>

#include "common/ID_Effect.h"
#include "engine/core/Fields.h"

namespace Orvik::Action {

// What a bound handler of an explosive's event does.
enum class ExplosiveCallKind : int32_t {
  ShowFxResetPos = 0,       // the target shows at the explosive, raised by its local height
  ShowFxFixYPos = 1,        // the target shows at the explosive, at its local height as world height
  RemoveParent = 2,         // the explosive leaves its parent
  RemoveParentOfOther = 3,  // the target leaves its parent
  Effect = 4,               // a registered effect at the explosive (plus `offset`)
  Show = 5,                 // the target switches on
  Hide = 6,                 // the target switches off
  Blink = 7,                // the target flashes `rate` times per unit of the event's value
};

// One handler bound to an explosive's event by its template.
struct ExplosiveCall {
  ExplosiveCallKind call = ExplosiveCallKind::Effect;
  Engine::Ref<Engine::GameObject> target;
  Orvik::Helper::ID_Effect effect = Orvik::Helper::ID_Effect::None;
  Engine::Vector3 offset{0};
  float rate = 2;

  static void DeclareFields(auto& f) {
    f("call", &ExplosiveCall::call)("target", &ExplosiveCall::target)("effect", &ExplosiveCall::effect)(
        "offset", &ExplosiveCall::offset)("rate", &ExplosiveCall::rate);
  }
};

}  // namespace Orvik::Action

ORVIK_ENUM_NAMES(Orvik::Action::ExplosiveCallKind,
                 {Orvik::Action::ExplosiveCallKind::ShowFxResetPos, "ShowFxResetPos"},
                 {Orvik::Action::ExplosiveCallKind::ShowFxFixYPos, "ShowFxFixYPos"},
                 {Orvik::Action::ExplosiveCallKind::RemoveParent, "RemoveParent"},
                 {Orvik::Action::ExplosiveCallKind::RemoveParentOfOther, "RemoveParentOfOther"},
                 {Orvik::Action::ExplosiveCallKind::Effect, "Effect"}, {Orvik::Action::ExplosiveCallKind::Show, "Show"},
                 {Orvik::Action::ExplosiveCallKind::Hide, "Hide"}, {Orvik::Action::ExplosiveCallKind::Blink, "Blink"})
