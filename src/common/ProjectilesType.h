/*
 * Lists the projectile kinds with fixed integer values and pairs each with a text name.
 */
#pragma once
#include "engine/core/Fields.h"

namespace Orvik::Data {

enum class Projectiles_Type : int32_t { None = 0, Bullet = 1, Flame = 2, Acid = 3, Bound = 4, Arrow = 5, Yondu_arrow = 6 };

}  // namespace Orvik::Data

// A new kind needs its own pair here; the names are fully qualified because the macro stands
// outside the namespace.
ORVIK_ENUM_NAMES(Orvik::Data::Projectiles_Type, {Orvik::Data::Projectiles_Type::None, "None"},
                 {Orvik::Data::Projectiles_Type::Bullet, "Bullet"}, {Orvik::Data::Projectiles_Type::Flame, "Flame"},
                 {Orvik::Data::Projectiles_Type::Acid, "Acid"}, {Orvik::Data::Projectiles_Type::Bound, "Bound"},
                 {Orvik::Data::Projectiles_Type::Arrow, "Arrow"},
                 {Orvik::Data::Projectiles_Type::Yondu_arrow, "Yondu_arrow"})
