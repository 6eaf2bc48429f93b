#pragma once
#include <optional>

#include "items/ProjectileData.h"

namespace Orvik::Data {

// The returning arrow: kept on its weapon at `originTras`, sent to a target point when fired,
// flying there by position and coming back to rest on the weapon again.
class YonduProjectile : public ProjectileData {
  ORVIK_COMPONENT(YonduProjectile)
 public:
  Engine::Ref<Engine::GameObject> originTras;
  std::optional<Engine::Vector3> target;
  float speed = 20;
  float returnSpeed = 10;
  bool returning = true;
  bool was_origin = true;

  static void DeclareFields(auto& f) {
    ProjectileData::DeclareFields(f);
    using Y = YonduProjectile;
    f("originTras", &Y::originTras)("speed", &Y::speed)("returnSpeed", &Y::returnSpeed)("returning", &Y::returning)(
        "was_origin", &Y::was_origin);
    f.template Property<bool>("hasTarget", [](const Y& y) { return y.target.has_value(); }, [](Y&, bool) {});
  }

  void Update() override;
  void FixedUpdate() override {}

  void SetDataOnFire(Projectiles_Type type, float mass, float damage, const Engine::Vector3& forceAdd,
                     Engine::ForceMode forceMode) override;
  // Ignores the vector of negative infinities (the "no target" of the aiming code).
  void SetTarget(const Engine::Vector3& posTarget);
};

}  // namespace Orvik::Data
