/*
 * Fills cubic grids from pure arithmetic on the cell coordinates. Make visits each cell, lets the
 * pattern decide whether it is set and in which colour, and writes only the set ones. The
 * random-looking patterns rest on Hash with fixed seeds, so a pattern and size give the same grid
 * on every run and timings stay comparable.
 */
#pragma once
// Voxel grids the benchmarks share: solid, sphere, noise, checkerboard, 16-colour noise, and
// 16-colour salt (each cell set or not at random, so nearly every face is its own quad).
#include <cstdint>
#include <string>

#include "voxel/VoxelData.h"

namespace BenchGrids {

// A new pattern needs a case in both Name and Make; without them it is named "?" and its grid gets
// no set cells.
enum class Pattern { Solid, Sphere, Noise, Checkerboard, Noise16, Salt16 };

inline const char* Name(Pattern p) {
  switch (p) {
    case Pattern::Solid: return "solid";
    case Pattern::Sphere: return "sphere";
    case Pattern::Noise: return "noise";
    case Pattern::Checkerboard: return "checkerboard";
    case Pattern::Noise16: return "noise16";
    case Pattern::Salt16: return "salt16";
  }
  return "?";
}

// Unsigned arithmetic, so overflow wraps by definition. The shifts fold high bits into the low
// ones that callers pick out.
inline uint32_t Hash(int x, int y, int z, uint32_t seed) {
  uint32_t h = seed ^ (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u) ^ (uint32_t(z) * 83492791u);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}
inline float Lattice(int x, int y, int z) { return static_cast<float>(Hash(x, y, z, 17) & 0xFFFF) / 65535.0f; }

// Smooth value noise with features about 8 cells across: blobs and caves, not salt.
inline float ValueNoise(int x, int y, int z) {
  // Cell 12 gives 1.5: halfway between lattice points 1 and 2. The casts truncate, which equals
  // floor only for coordinates from 0 up.
  const float fx = x / 8.0f, fy = y / 8.0f, fz = z / 8.0f;
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
  const float tx = fx - ix, ty = fy - iy, tz = fz - iz;
  auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
  float c[2][2];
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 2; ++k)
      c[j][k] = lerp(Lattice(ix, iy + j, iz + k), Lattice(ix + 1, iy + j, iz + k), tx);
  return lerp(lerp(c[0][0], c[1][0], ty), lerp(c[0][1], c[1][1], ty), tz);
}

inline Engine::Color Palette16(uint32_t i) {
  const float h = static_cast<float>(i % 16) / 16.0f;
  return {0.3f + 0.7f * h, 1.0f - 0.6f * h, 0.2f + 0.5f * (i % 3) / 2.0f, 1};
}

inline VoxelDestruction::VoxelData Make(Pattern p, int n) {
  using VoxelDestruction::Voxel;
  VoxelDestruction::VoxelData d({n, n, n}, std::vector<Voxel>(static_cast<size_t>(n) * n * n));
  const float r = n * 0.5f;
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        bool set = false;
        Engine::Color c(0.8f, 0.3f, 0.2f, 1);
        switch (p) {
          case Pattern::Solid: set = true; break;
          case Pattern::Sphere: {
            // Measured from the cell's centre, keeping the sphere symmetric: for n = 32, cells 0
            // and 31 lie at -15.5 and 15.5.
            const float dx = x + 0.5f - r, dy = y + 0.5f - r, dz = z + 0.5f - r;
            set = dx * dx + dy * dy + dz * dz <= r * r;
            break;
          }
          case Pattern::Noise: set = ValueNoise(x, y, z) > 0.5f; break;
          case Pattern::Checkerboard: set = (x + y + z) % 2 == 0; break;
          case Pattern::Noise16:
            set = ValueNoise(x, y, z) > 0.5f;
            c = Palette16(Hash(x, y, z, 5));
            break;
          case Pattern::Salt16:
            // One hash bit fills about half the cells; the seed differs from the colour's.
            set = (Hash(x, y, z, 29) >> 7) & 1u;
            c = Palette16(Hash(x, y, z, 5));
            break;
        }
        if (set) d.Blocks[static_cast<size_t>(d.Index(x, y, z))] = Voxel(c * 255.0f, true);
      }
  return d;
}

}  // namespace BenchGrids
