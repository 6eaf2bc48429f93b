/*
 * Blends two touching surfaces' values into one.
 */
#include "engine/physics/PhysicsMaterial.h"

#include <algorithm>

namespace Engine {

float PhysicsMaterial::Combine(float a, PhysicsMaterialCombine ma, float b, PhysicsMaterialCombine mb) {
  // The enum's order is the ranking: Average with Minimum picks Minimum, so 0.2 and 0.6 give 0.2.
  switch (std::max(ma, mb)) {
    case PhysicsMaterialCombine::Maximum: return std::max(a, b);
    case PhysicsMaterialCombine::Multiply: return a * b;
    case PhysicsMaterialCombine::Minimum: return std::min(a, b);
    case PhysicsMaterialCombine::Average: break;
  }
  return (a + b) * 0.5f;
}

}  // namespace Engine
