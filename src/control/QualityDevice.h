/*
 * Defines a four-value, 32-bit signed enum of device classes and registers a text name for each
 * value, with no logic of its own.
 */
#pragma once
#include <cstdint>

#include "engine/core/Fields.h"

namespace Orvik::Helper {

// The device class chosen once at start-up.
enum class QualityDevice : int32_t { None = 0, Low = 1, Balance = 2, High = 3 };

}  // namespace Orvik::Helper

ORVIK_ENUM_NAMES(Orvik::Helper::QualityDevice, {Orvik::Helper::QualityDevice::None, "None"},
                 {Orvik::Helper::QualityDevice::Low, "Low"}, {Orvik::Helper::QualityDevice::Balance, "Balance"},
                 {Orvik::Helper::QualityDevice::High, "High"})
