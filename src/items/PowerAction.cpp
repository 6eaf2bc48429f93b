#include "items/PowerAction.h"

#include "common/UniqueID.h"
#include "engine/core/GameObject.h"

namespace Orvik::Power {

std::string PowerAction::GenerateID() {
  id_generate = Orvik::Helper::UniqueID::GenerateUniqueID(11, 17);
  id = prefix + id_generate + "_1";
  return id_generate;
}

void PowerAction::MatchId(const std::string& idGenerate) {
  id_generate = idGenerate;
  id = prefix + id_generate + "_2";
}

PowerAction* PowerAction::GetPowerAction(const std::string& idFind) {
  for (PowerAction* p : lstPower) {
    if (!p || p->isPendingDestroy() || !p->gameObject() || p->gameObject()->isPendingDestroy()) continue;
    if (p->id.find(idFind) != std::string::npos) return p;
  }
  return nullptr;
}

ORVIK_REGISTER_COMPONENT(PowerAction)
ORVIK_REGISTER_COMPONENT(PowerBlackHole)

}  // namespace Orvik::Power
