#pragma once
#include <cstdint>

#include "voxel/TempBlock.h"

namespace VoxelDestruction {

// One merged rectangle of faces with its corners and face record, as the sweep describes it.
// The jobs store the compact PackedQuad below instead.
struct MeshQuad {
  Engine::Vector3 bottomLeft;
  Engine::Vector3 topLeft;      // bottomLeft + width along the first in-plane axis
  Engine::Vector3 topRight;     // bottomLeft + width + height
  Engine::Vector3 bottomRight;  // bottomLeft + height along the second in-plane axis
  TempBlock mask;               // colour and normal of the face

  MeshQuad() = default;
  MeshQuad(const Engine::Vector3& bl, const Engine::Vector3& tl, const Engine::Vector3& tr,
           const Engine::Vector3& br, const TempBlock& tb)
      : bottomLeft(bl), topLeft(tl), topRight(tr), bottomRight(br), mask(tb) {}
};

// The same rectangle as the jobs store it: a sixth of a MeshQuad's size, so a job's output
// stays small next to the mesh made from it. For axis d with in-plane axes u = (d + 1) mod 3
// and v = (d + 2) mod 3, the quad covers faces i..i+w-1 along u and j..j+h-1 along v on the
// plane between layers plane - 1 and plane; its corners are (i - 0.5, j - 0.5) and
// (i + w - 0.5, j + h - 0.5) in (u, v), at plane - 0.5 along d.
struct PackedQuad {
  uint16_t i, j;
  uint16_t w, h;
  uint16_t plane;
  uint8_t axis;
  int8_t normal;    // -1: the set cell is before the plane (face towards +d); +1: after it
  uint32_t colour;  // index into the grid's palette

  // Grids up to this many cells along every axis fit the 16-bit fields.
  static constexpr int MaxSide = 65535;
};
static_assert(sizeof(PackedQuad) == 16);

}  // namespace VoxelDestruction
