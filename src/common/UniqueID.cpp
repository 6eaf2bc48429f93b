/*
 * Builds identifiers by drawing a length first and then one random character at a time.
 */
#include "common/UniqueID.h"

#include <cstring>

#include "engine/core/Random.h"

namespace Orvik::Helper {

std::string UniqueID::GenerateUniqueID(int min, int max) {
  static const int alphabetSize = static_cast<int>(std::strlen(kAlphabet));
  const int length = Engine::Random::Range(min, max);
  std::string id;
  // The upper bound is left out, so with 62 characters the index runs from 0 to 61.
  for (int i = 0; i < length; ++i) id += kAlphabet[Engine::Random::Range(0, alphabetSize)];
  return id;
}

void UniqueID::GenerateUIDEditor() { unique_id = GenerateUniqueID(11, 17); }

ORVIK_REGISTER_COMPONENT(UniqueID)

}  // namespace Orvik::Helper
