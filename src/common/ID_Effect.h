/*
 * Numbers the visual effects and pairs each number with a text name. An EffectID component carries
 * one of these ids on its template, and GameEffectController uses it as the key for finding and
 * creating the effect. The values are written out, so moving a line changes no id, while changing
 * a number changes which id that number means.
 */
#pragma once
#include <cstdint>

#include "engine/core/Fields.h"

namespace Orvik::Helper {

// Visual effects by identifier. A grey doll's blood is the red effect's number plus 1000.
enum class ID_Effect : int32_t {
  // This is the default of EffectID::id. The registry does not skip it, so a template whose id is
  // never set is filed under 0, and a second such template replaces the first.
  None = 0,
  Blood_impact_small_red = 1,
  Blood_impact_medium_red = 2,
  Blood_impact_large_red = 3,
  Blood_impact_mini_red = 4,
  Blood_arterial_red = 20,
  Blood_dripping_low_red = 30,
  Blood_dripping_fast_red = 31,
  Fire_burn = 40,
  Dirt_impact = 99,
  Metal_impact = 100,
  Muzzle_flash = 110,
  Smoke = 111,
  Sparks = 112,
  // The offset of 1000 holds for all seven blood effects, for example 20 to 1020 and 31 to 1031. A
  // new red blood effect needs a grey partner at the same offset. Other effects have none:
  // Fire_burn plus 1000 is 1040, which no enumerator uses.
  Blood_impact_small_gray = 1001,
  Blood_impact_medium_gray = 1002,
  Blood_impact_large_gray = 1003,
  Blood_impact_mini_gray = 1004,
  Blood_arterial_gray = 1020,
  Blood_dripping_low_gray = 1030,
  Blood_dripping_fast_gray = 1031,
  // A blast: the fireball and flash, the smoke it leaves, the sparks and the flames it throws.
  Explosion_blast = 200,
  Explosion_smoke = 201,
  Explosion_sparks = 202,
  Explosion_fire = 203,
};

}  // namespace Orvik::Helper

// The list stands outside the namespace, so its names are fully qualified. Each text matches its
// enumerator's spelling; a new or renamed effect has to be changed here as well as in the enum.
ORVIK_ENUM_NAMES(Orvik::Helper::ID_Effect, {Orvik::Helper::ID_Effect::None, "None"},
                 {Orvik::Helper::ID_Effect::Blood_impact_small_red, "Blood_impact_small_red"},
                 {Orvik::Helper::ID_Effect::Blood_impact_medium_red, "Blood_impact_medium_red"},
                 {Orvik::Helper::ID_Effect::Blood_impact_large_red, "Blood_impact_large_red"},
                 {Orvik::Helper::ID_Effect::Blood_impact_mini_red, "Blood_impact_mini_red"},
                 {Orvik::Helper::ID_Effect::Blood_arterial_red, "Blood_arterial_red"},
                 {Orvik::Helper::ID_Effect::Blood_dripping_low_red, "Blood_dripping_low_red"},
                 {Orvik::Helper::ID_Effect::Blood_dripping_fast_red, "Blood_dripping_fast_red"},
                 {Orvik::Helper::ID_Effect::Fire_burn, "Fire_burn"},
                 {Orvik::Helper::ID_Effect::Dirt_impact, "Dirt_impact"},
                 {Orvik::Helper::ID_Effect::Metal_impact, "Metal_impact"},
                 {Orvik::Helper::ID_Effect::Muzzle_flash, "Muzzle_flash"},
                 {Orvik::Helper::ID_Effect::Smoke, "Smoke"}, {Orvik::Helper::ID_Effect::Sparks, "Sparks"},
                 {Orvik::Helper::ID_Effect::Blood_impact_small_gray, "Blood_impact_small_gray"},
                 {Orvik::Helper::ID_Effect::Blood_impact_medium_gray, "Blood_impact_medium_gray"},
                 {Orvik::Helper::ID_Effect::Blood_impact_large_gray, "Blood_impact_large_gray"},
                 {Orvik::Helper::ID_Effect::Blood_impact_mini_gray, "Blood_impact_mini_gray"},
                 {Orvik::Helper::ID_Effect::Blood_arterial_gray, "Blood_arterial_gray"},
                 {Orvik::Helper::ID_Effect::Blood_dripping_low_gray, "Blood_dripping_low_gray"},
                 {Orvik::Helper::ID_Effect::Blood_dripping_fast_gray, "Blood_dripping_fast_gray"},
                 {Orvik::Helper::ID_Effect::Explosion_blast, "Explosion_blast"},
                 {Orvik::Helper::ID_Effect::Explosion_smoke, "Explosion_smoke"},
                 {Orvik::Helper::ID_Effect::Explosion_sparks, "Explosion_sparks"},
                 {Orvik::Helper::ID_Effect::Explosion_fire, "Explosion_fire"})
