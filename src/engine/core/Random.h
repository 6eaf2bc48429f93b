#pragma once
#include <array>
#include <cstdint>

#include "engine/core/Math.h"

namespace Engine {

// The game's one seeded random source. The same seed gives the same sequence on every run and
// every machine: the generator is xoshiro128** and every mapping to floats, vectors and
// rotations uses only exactly rounded arithmetic (+, -, *, /, sqrt) and rejection sampling,
// never library distributions or trigonometry. Until InitState is called the seed is 0, so an
// unseeded run is deterministic too. Main thread only.
class Random {
 public:
  using State = std::array<uint32_t, 4>;

  static void InitState(uint64_t seed);
  static State GetState();
  // A state of all zeros is refused (the generator would stay at zero).
  static void SetState(const State& state);

  // Uniform in [0, 1], both ends included.
  static float value();
  // Uniform in [min, max], both ends included (min > max is allowed).
  static float Range(float min, float max);
  // Uniform in [min, maxExclusive); returns min when maxExclusive <= min.
  static int Range(int min, int maxExclusive);

  static Vector3 insideUnitSphere();
  static Vector3 onUnitSphere();
  static Vector2 insideUnitCircle();
  static Quaternion rotation();

  // The raw 32-bit draw every mapping above is built from.
  static uint32_t NextUInt();
};

}  // namespace Engine
