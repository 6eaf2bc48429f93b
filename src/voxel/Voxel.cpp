#include "voxel/Voxel.h"

#include <cmath>
#include <cstdint>

namespace VoxelDestruction {

float Voxel::ChannelFrom255(float c) {
  const double t = std::trunc(static_cast<double>(c));
  // Values beyond any integer (and NaN) have no meaningful low bits; they count as 0.
  if (!(std::fabs(t) < 9.0e18)) return 0.0f;
  const int64_t i = static_cast<int64_t>(t);
  return static_cast<float>(static_cast<uint64_t>(i) & 0xFFu) / 255.0f;
}

Voxel::Voxel(const Engine::Color& _color, bool _active)
    : color(ChannelFrom255(_color.r), ChannelFrom255(_color.g), ChannelFrom255(_color.b), 1.0f),
      active(_active) {}

}  // namespace VoxelDestruction
