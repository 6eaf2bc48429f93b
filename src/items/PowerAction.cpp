/*
 * Builds the ids of a pair: prefix "tp_" with generated part "abc" gives "tp_abc_1" for the first
 * and "tp_abc_2" for the second.
 */
#include "items/PowerAction.h"

#include "common/UniqueID.h"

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

ORVIK_REGISTER_COMPONENT(PowerAction)

}  // namespace Orvik::Power
