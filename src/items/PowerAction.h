#pragma once
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace Orvik::Power {

// Base of the placeable powers: a pair of power objects shares one generated id, and the
// second of a pair finds the first through the registry of live powers.
class PowerAction : public Engine::Component {
  ORVIK_COMPONENT(PowerAction)
 public:
  std::string prefix;
  std::string id_generate;
  std::string id;

  static inline std::vector<PowerAction*> lstPower;

  // A fresh pairing id; this object becomes the first of the pair.
  virtual std::string GenerateID();
  // Takes the first object's id; this object becomes the second of the pair.
  virtual void MatchId(const std::string& idGenerate);
  virtual void Init() {}

  // The first live power whose id contains `idFind`; none when there is none.
  static PowerAction* GetPowerAction(const std::string& idFind);

  void Awake() override { lstPower.push_back(this); }
  void OnDestroy() override { std::erase(lstPower, this); }

  static void DeclareFields(auto& f) { f("prefix", &PowerAction::prefix); }
};

// Registers the black hole as a power; its behaviour is `BlackHole` on the same object.
class PowerBlackHole : public PowerAction {
  ORVIK_COMPONENT(PowerBlackHole)
 public:
  static void DeclareFields(auto& f) { PowerAction::DeclareFields(f); }
};

}  // namespace Orvik::Power
