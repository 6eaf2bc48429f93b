#pragma once
#include "engine/render/Material.h"
#include "common/ProjectilesType.h"

namespace Orvik::Controller {

// The material that paints voxels hurt by one kind of projectile (burnt, corroded).
struct MaterialStatus {
  Orvik::Data::Projectiles_Type type = Orvik::Data::Projectiles_Type::None;
  Engine::MaterialPtr material;
  static void DeclareFields(auto& f) { f("type", &MaterialStatus::type)("material", &MaterialStatus::material); }
};

}  // namespace Orvik::Controller
