#pragma once
// Questions hits, drips and fragment cutting ask of a grid. Points are in the grid's own space
// (one unit per cell, cell (x, y, z) at the point (x, y, z)).
#include <vector>

#include "engine/core/Math.h"
#include "voxel/VoxelData.h"

namespace VoxelDestruction {

class VoxelGridQuery {
 public:
  // Only squared distances below this are ever considered (about 31.6 cells).
  static constexpr float NearestLimit2 = 999.0f;

  // The set cell nearest p (squared distance to its integer coordinates; the lower index wins
  // ties), or -1 when none lies within maxDistance (or within the limit above).
  static int GetNearestVoxel(const VoxelData& data, const Engine::Vector3& p, float maxDistance);
  // A set face neighbour of `voxel`: directions tried from a random one (+x, +y, +z, -x, -y,
  // -z, wrapping), the first set one inside the grid wins; -1 when there is none.
  static int GetRandomNeighboar(const VoxelData& data, int voxel);
  // Set cells in the box around `voxel`: offsets -h..h in x and y and -h..h-1 in z with
  // h = size / 2, x outermost, z innermost, the centre itself never listed.
  static std::vector<int> GetNeighborSquare(const VoxelData& data, int voxel, int size);
  // The cutting seed: the first set cell, replaced by each later set cell that is smaller on
  // at least one axis. -1 when no cell is set.
  static int GetNext(const VoxelData& data);
  static Engine::Vector3Int To3D(int index, const Engine::Vector3Int& size);
  static int To1D(const Engine::Vector3Int& p, const Engine::Vector3Int& size) {
    return p.x + size.x * (p.y + size.y * p.z);
  }
  static bool Inside(const Engine::Vector3Int& p, const Engine::Vector3Int& size) {
    return p.x >= 0 && p.y >= 0 && p.z >= 0 && p.x < size.x && p.y < size.y && p.z < size.z;
  }
  static int CountSet(const VoxelData& data);
};

}  // namespace VoxelDestruction
