#pragma once
// What fragment pieces and pre-cut fragments share: a small grid made from a list of removed
// voxels, and the model child that shows it and carries its convex collider.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "vox/Voxel.h"
#include "voxel/VoxelData.h"

namespace Engine {
class MeshFilter;
class MeshCollider;
}  // namespace Engine

namespace VoxelDestruction {

class VoxelBody {
 public:
  // The list entry of a model cell: its grid coordinates and its colour on the 0..255 scale.
  static VoxReader::Voxel ListEntry(const VoxelData& grid, int index);
  static std::vector<VoxReader::Voxel> ListFromCells(const VoxelData& grid, const std::vector<int>& cells);
  // Per-axis minimum of the positions ((0,0,0) for an empty list).
  static Engine::Vector3 MinPosition(const std::vector<VoxReader::Voxel>& data);
  // Moves the list to start at the origin (in place) and fills a grid at least 2 cells along
  // every axis. A cell outside the grid logs the error line and stops the filling.
  static VoxelData MakeGrid(std::vector<VoxReader::Voxel>& data, Engine::Vector3Int& length);
  // "VoxelModel 1" under owner: at the origin, turned -90 degrees about x, with a mesh holder,
  // a renderer drawing `material` and a convex mesh collider.
  static Engine::GameObject* CreateModelChild(Engine::GameObject* owner, const Engine::MaterialPtr& material);
  // Puts the mesh into the child's holder and collider.
  static void SetMesh(Engine::GameObject* child, const Engine::MeshPtr& mesh);
  static bool Empty(const Engine::MeshPtr& mesh) {
    return !mesh || mesh->vertices.empty() || mesh->indices.empty();
  }
};

}  // namespace VoxelDestruction
