#pragma once
#include "voxel/TempBlock.h"

namespace VoxelDestruction {

// One merged rectangle of faces. Trivially constructible so a quad buffer can be allocated
// without touching its memory.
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

}  // namespace VoxelDestruction
