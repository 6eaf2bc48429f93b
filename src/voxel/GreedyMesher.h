#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/Mesh.h"
#include "voxel/MeshQuad.h"
#include "voxel/VoxelData.h"

namespace VoxelDestruction {

// The greedy meshing shared by every builder. For an axis d with in-plane axes
// u = (d + 1) mod 3 and v = (d + 2) mod 3, each plane between layer L and layer L + 1
// (L from -1 to size[d] - 1; cells outside the grid are empty) gets a face mask of
// size[u] × size[v] entries, and runs of equal faces are merged into the largest rectangles,
// widest along u first, then as tall along v as every row allows.
//
// The mask holds, per entry, 0 (no face) or the face's cell index and normal packed into one
// word; the colour is looked up in the cell buffer when faces are compared, which gives the
// same quads as a mask of full records at a sixth of the memory traffic.
class GreedyMesher {
 public:
  using Mask = std::vector<uint32_t>;

  // One record per cell: a set cell gets its colour and active 1, an empty cell all zeros.
  static void CullVoxels(const VoxelData& chunk, std::vector<TempBlock>& result);
  // Every place a face can be: 3·X·Y·Z + X·Y + Y·Z + Z·X. No grid yields more quads.
  static int64_t FacePositions(Engine::Vector3Int size);
  // Number of work items when each plane is one item: X + Y + Z + 3.
  static int PlaneCount(Engine::Vector3Int size) { return size.x + size.y + size.z + 3; }
  // Work item k of the per-plane split to (axis, layer L).
  static void PlaneOfItem(Engine::Vector3Int size, int k, int& axis, int& layer);

  // Meshes one plane; `emit(const MeshQuad&)` gets each quad.
  template <typename Emit>
  static void MeshPlane(const TempBlock* blocks, Engine::Vector3Int size, int d, int layer, Mask& mask,
                        Emit&& emit);
  // Meshes every plane of axis d, reusing one mask.
  template <typename Emit>
  static void MeshAxis(const TempBlock* blocks, Engine::Vector3Int size, int d, Mask& mask, Emit&& emit) {
    for (int layer = -1; layer < size[d]; ++layer) MeshPlane(blocks, size, d, layer, mask, emit);
  }

  // The four vertices and six indices of quad k (vertex base V = 4k): vertices bottomLeft,
  // bottomRight, topLeft, topRight; triangles V, V−N+2, V+N+2 and V+3, V+N+1, V−N+1 with N the
  // mask's normal, so that (b − a) × (c − a) of each triangle points out of the set cell.
  template <typename Index>
  static void AppendQuad(const MeshQuad& q, std::vector<Engine::Vector3>& vertices, std::vector<Index>& triangles,
                         std::vector<Engine::Vector2>& uvs, std::vector<Engine::Color>& colors);

  // The engine mesh of a list of quads. 16-bit indices unless use32BitInt; a mesh with more
  // vertices than 16 bits can address is given 32-bit indices with a warning.
  static Engine::MeshPtr QuadsToMesh(const MeshQuad* quads, size_t count, bool use32BitInt);
  // Fills the index format, bounds and normals of a mesh whose arrays are set.
  static void FinishMesh(Engine::Mesh& mesh, bool use32BitInt);

 private:
  static uint32_t Pack(int cell, int normal) {
    return ((static_cast<uint32_t>(cell) << 1) | (normal > 0 ? 1u : 0u)) + 1u;
  }
  static int CellOf(uint32_t e) { return static_cast<int>((e - 1u) >> 1); }
  static int NormalOf(uint32_t e) { return ((e - 1u) & 1u) ? 1 : -1; }
  static bool Same(const TempBlock* blocks, uint32_t a, uint32_t b) {
    if (a == b) return a != 0;
    if (a == 0 || b == 0 || ((a ^ b) & 1u) != 0) return false;
    const Engine::Color d = blocks[CellOf(a)].color - blocks[CellOf(b)].color;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < TempBlock::ColorTolerance;
  }
};

template <typename Emit>
void GreedyMesher::MeshPlane(const TempBlock* blocks, Engine::Vector3Int size, int d, int layer, Mask& mask,
                             Emit&& emit) {
  const int u = (d + 1) % 3, v = (d + 2) % 3;
  const int su = size[u], sv = size[v];
  if (su <= 0 || sv <= 0) return;
  const int stride[3] = {1, size.x, size.x * size.y};
  const int sd = stride[d], stu = stride[u], stv = stride[v];
  mask.assign(static_cast<size_t>(su) * static_cast<size_t>(sv), 0u);

  const bool hasCurrent = layer >= 0;
  const bool hasCompare = layer < size[d] - 1;
  bool any = false;
  for (int j = 0; j < sv; ++j) {
    const int row = layer * sd + j * stv;  // cell index of (layer, 0, j) before the u step
    uint32_t* m = mask.data() + static_cast<size_t>(j) * static_cast<size_t>(su);
    for (int i = 0; i < su; ++i) {
      const int cur = row + i * stu;
      const int32_t a = hasCurrent ? blocks[cur].active : 0;
      const int32_t b = hasCompare ? blocks[cur + sd].active : 0;
      if (a == b) continue;
      any = true;
      m[i] = a == 1 ? Pack(cur, -1) : Pack(cur + sd, +1);
    }
  }
  if (!any) return;

  const float plane = static_cast<float>(layer + 1) - 0.5f;
  uint32_t* m = mask.data();
  size_t n = 0;
  for (int j = 0; j < sv; ++j) {
    for (int i = 0; i < su;) {
      const uint32_t e = m[n];
      if (e == 0) { ++i; ++n; continue; }
      int w = 1;
      while (i + w < su && Same(blocks, m[n + static_cast<size_t>(w)], e)) ++w;
      int h = 1;
      for (; j + h < sv; ++h) {
        const uint32_t* r = m + n + static_cast<size_t>(h) * static_cast<size_t>(su);
        bool ok = true;
        for (int k = 0; k < w; ++k) {
          if (!Same(blocks, r[k], e)) { ok = false; break; }
        }
        if (!ok) break;
      }
      Engine::Vector3 bl;
      bl[d] = plane;
      bl[u] = static_cast<float>(i) - 0.5f;
      bl[v] = static_cast<float>(j) - 0.5f;
      Engine::Vector3 du(0), dv(0);
      du[u] = static_cast<float>(w);
      dv[v] = static_cast<float>(h);
      TempBlock face{};
      face.color = blocks[CellOf(e)].color;
      face.active = 0;
      face.normal = NormalOf(e);
      emit(MeshQuad(bl, bl + du, bl + du + dv, bl + dv, face));
      for (int l = 0; l < h; ++l) {
        uint32_t* r = m + n + static_cast<size_t>(l) * static_cast<size_t>(su);
        for (int k = 0; k < w; ++k) r[k] = 0u;
      }
      i += w;
      n += static_cast<size_t>(w);
    }
  }
}

template <typename Index>
void GreedyMesher::AppendQuad(const MeshQuad& q, std::vector<Engine::Vector3>& vertices,
                              std::vector<Index>& triangles, std::vector<Engine::Vector2>& uvs,
                              std::vector<Engine::Color>& colors) {
  const int64_t V = static_cast<int64_t>(vertices.size());
  const int64_t N = q.mask.normal;
  const int64_t idx[6] = {V, V - N + 2, V + N + 2, V + 3, V + N + 1, V - N + 1};
  for (int64_t i : idx) triangles.push_back(static_cast<Index>(i));
  vertices.push_back(q.bottomLeft);
  vertices.push_back(q.bottomRight);
  vertices.push_back(q.topLeft);
  vertices.push_back(q.topRight);
  for (int k = 0; k < 4; ++k) colors.push_back(q.mask.color);
  uvs.emplace_back(0, 0);
  uvs.emplace_back(0, 1);
  uvs.emplace_back(1, 0);
  uvs.emplace_back(1, 1);
}

}  // namespace VoxelDestruction
