#pragma once
// The damage record as a declared field: templates give the damage of an explosive or a
// projectile as a JSON object with any of the record's keys; the rest keep their defaults.
// `sender` and `receiver` are set when the damage is delivered, so they are written, never read.
#include "common/vDamage.h"
#include "engine/core/Fields.h"

namespace Orvik::Action {

inline const std::vector<Engine::FieldInfo>& vDamageFields() {
  static const std::vector<Engine::FieldInfo> fields = [] {
    Engine::Fields<vDamage> f;
    f("damageValue", &vDamage::damageValue)("damageValuePerSec", &vDamage::damageValuePerSec)(
        "staminaBlockCost", &vDamage::staminaBlockCost)("staminaRecoveryDelay", &vDamage::staminaRecoveryDelay)(
        "ignoreDefense", &vDamage::ignoreDefense)("activeRagdoll", &vDamage::activeRagdoll)(
        "senselessTime", &vDamage::senselessTime)("hitPosition", &vDamage::hitPosition)(
        "hitReaction", &vDamage::hitReaction)("recoil_id", &vDamage::recoil_id)("reaction_id", &vDamage::reaction_id)(
        "damageType", &vDamage::damageType)("force", &vDamage::force)("posSender", &vDamage::posSender);
    return f.list;
  }();
  return fields;
}

}  // namespace Orvik::Action

template <>
struct Engine::FieldCodec<Orvik::Action::vDamage, void> {
  static const char* TypeName() { return "object"; }
  static Json Write(const Orvik::Action::vDamage& v) {
    Json j = WriteFields(Orvik::Action::vDamageFields(), &v);
    j["sender"] = FieldCodec<Ref<GameObject>>::Write(v.sender);
    j["receiver"] = FieldCodec<Ref<GameObject>>::Write(v.receiver);
    return j;
  }
  static FieldError Read(const Json& j, Orvik::Action::vDamage& out, FieldReadContext& ctx) {
    if (!j.is_object()) return TypeError(j, "an object");
    return ReadFields(Orvik::Action::vDamageFields(), &out, j, ctx);
  }
};
