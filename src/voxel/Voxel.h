#pragma once
#include "engine/core/Math.h"

namespace VoxelDestruction {

// One grid cell: colour (0..1) and whether it holds a voxel.
struct Voxel {
  Engine::Color color{0, 0, 0, 1};
  bool active = false;

  // The empty cell: black, alpha 1, inactive.
  Voxel() = default;
  // `_color` is on the 0..255 scale (a raw palette colour). Each of r, g, b is truncated
  // toward zero, keeps its low 8 bits and is divided by 255; alpha is always 1.
  Voxel(const Engine::Color& _color, bool _active);
  Voxel(const Voxel& vox) = default;
  Voxel& operator=(const Voxel&) = default;

  static Voxel Empty() { return Voxel(); }
  // The low 8 bits of a 0..255-scale component, as 0..1.
  static float ChannelFrom255(float c);
};

}  // namespace VoxelDestruction
