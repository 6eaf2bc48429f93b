#pragma once
#include <string>

#include "engine/core/Fields.h"

namespace Orvik::Helper {

// Random text identifiers (dolls, paired powers).
class UniqueID : public Engine::Component {
  ORVIK_COMPONENT(UniqueID)
 public:
  std::string unique_id;

  static void DeclareFields(auto& f) { f("unique_id", &UniqueID::unique_id); }

  static constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

  // A length drawn from min to max - 1, each character drawn from kAlphabet (the game's seeded
  // random source, so a seeded run repeats its identifiers).
  static std::string GenerateUniqueID(int min, int max);
  // Stores a new 11 to 16 character identifier in unique_id.
  void GenerateUIDEditor();
};

}  // namespace Orvik::Helper
