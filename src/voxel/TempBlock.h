#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Math.h"

namespace VoxelDestruction {

// The mesher's per-cell (and per-face) record. Left uninitialised by default, so that arrays of
// them cost nothing until written; use TempBlock{} for the zero record.
struct TempBlock {
  Engine::Color color;
  int32_t active;
  int32_t normal;  // -1: face towards +axis, +1: towards -axis, 0: no face

  // The squared colour distance below which two faces merge (1e-5 squared, single precision).
  static constexpr float ColorTolerance = 9.99999944e-11f;

  // Same normal and colours within the tolerance; `active` is not compared.
  bool Equals(const TempBlock& other) const {
    if (normal != other.normal) return false;
    const Engine::Color d = color - other.color;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < ColorTolerance;
  }
  std::string ToString() const;
};

}  // namespace VoxelDestruction
