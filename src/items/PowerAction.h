#pragma once
#include <string>
#include <vector>

#include "engine/core/Fields.h"

namespace Orvik::Power {

// Base of the placeable powers: a pair of power objects shares one generated id.
class PowerAction : public Engine::Component {
  ORVIK_COMPONENT(PowerAction)
 public:
  std::string prefix;
  std::string id;
  std::string id_generate;

  static inline std::vector<PowerAction*> lstPower;

  // A fresh pairing id; this object becomes the first of the pair.
  virtual std::string GenerateID();  // defined with the id generator
  // Takes the first object's id; this object becomes the second of the pair.
  virtual void MatchId(const std::string& idGenerate);
  virtual void Init() {}

  void Awake() override { lstPower.push_back(this); }
  void OnDestroy() override { std::erase(lstPower, this); }

  static void DeclareFields(auto& f) { f("prefix", &PowerAction::prefix); }
};

}  // namespace Orvik::Power
