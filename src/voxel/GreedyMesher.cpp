#include "voxel/GreedyMesher.h"

#include "engine/core/Log.h"

namespace VoxelDestruction {

void GreedyMesher::CullVoxels(const VoxelData& chunk, std::vector<TempBlock>& result) {
  result.resize(chunk.Blocks.size());
  for (size_t i = 0; i < chunk.Blocks.size(); ++i) {
    const Voxel& v = chunk.Blocks[i];
    TempBlock t{};
    if (v.active) {
      t.color = v.color;
      t.active = 1;
    } else {
      t.color = Engine::Color(0);
    }
    result[i] = t;
  }
}

int64_t GreedyMesher::FacePositions(Engine::Vector3Int size) {
  const int64_t x = std::max(0, size.x), y = std::max(0, size.y), z = std::max(0, size.z);
  return 3 * x * y * z + x * y + y * z + z * x;
}

void GreedyMesher::PlaneOfItem(Engine::Vector3Int size, int k, int& axis, int& layer) {
  if (k <= size.x) {
    axis = 0;
    layer = k - 1;
  } else if (k <= size.x + size.y + 1) {
    axis = 1;
    layer = k - (size.x + 2);
  } else {
    axis = 2;
    layer = k - (size.x + size.y + 3);
  }
}

void GreedyMesher::FinishMesh(Engine::Mesh& mesh, bool use32BitInt) {
  mesh.indexFormat = use32BitInt ? Engine::IndexFormat::UInt32 : Engine::IndexFormat::UInt16;
  if (!use32BitInt && mesh.vertices.size() > 65535) {
    Engine::Log::Warningf("Voxel mesh has {} vertices, more than 16-bit indices reach; using 32-bit indices.",
                          mesh.vertices.size());
    mesh.indexFormat = Engine::IndexFormat::UInt32;
  }
  mesh.RecalculateBounds();
  mesh.RecalculateNormals();
}

Engine::MeshPtr GreedyMesher::QuadsToMesh(const MeshQuad* quads, size_t count, bool use32BitInt) {
  auto mesh = std::make_shared<Engine::Mesh>();
  mesh->vertices.reserve(4 * count);
  mesh->indices.reserve(6 * count);
  mesh->colors.reserve(4 * count);
  mesh->uvs.reserve(4 * count);
  for (size_t k = 0; k < count; ++k) AppendQuad(quads[k], mesh->vertices, mesh->indices, mesh->uvs, mesh->colors);
  FinishMesh(*mesh, use32BitInt);
  return mesh;
}

}  // namespace VoxelDestruction
