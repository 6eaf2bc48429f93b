#pragma once
#include "engine/core/Fields.h"

namespace Orvik::Helper {

// Kinds of damage effect; only Flame and Acid become statuses on doll bones.
enum class Effect_Type : int32_t { None = 0, Normal = 1, Flame = 2, Acid = 3 };

}  // namespace Orvik::Helper

ORVIK_ENUM_NAMES(Orvik::Helper::Effect_Type, {Orvik::Helper::Effect_Type::None, "None"},
                 {Orvik::Helper::Effect_Type::Normal, "Normal"}, {Orvik::Helper::Effect_Type::Flame, "Flame"},
                 {Orvik::Helper::Effect_Type::Acid, "Acid"})
