#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"
#include "voxel/MeshQuad.h"
#include "voxel/VoxelData.h"

namespace VoxelDestruction {

// Which cells are set, one bit per cell: rows along x (64 cells a word), a row per (y, z).
// The mesher finds faces by comparing rows a word at a time, so its cost follows the
// surface of the model rather than its volume.
struct ActiveBits {
  Engine::Vector3Int size{0, 0, 0};
  int wordsPerRow = 0;
  std::vector<uint64_t> words;

  void Reset(Engine::Vector3Int s) {
    size = s;
    wordsPerRow = (std::max(0, s.x) + 63) / 64;
    words.assign(static_cast<size_t>(wordsPerRow) * static_cast<size_t>(std::max(0, s.y)) *
                     static_cast<size_t>(std::max(0, s.z)),
                 0);
  }
  const uint64_t* Row(int y, int z) const {
    return words.data() + static_cast<size_t>(wordsPerRow) * static_cast<size_t>(y + size.y * z);
  }
  void Set(int x, int y, int z) {
    words[static_cast<size_t>(wordsPerRow) * static_cast<size_t>(y + size.y * z) + static_cast<size_t>(x >> 6)] |=
        uint64_t(1) << (x & 63);
  }
};

// The culled grid as the mesher reads it: active bits, and for each set cell an id into a table
// of the grid's distinct colours (exact values). A job keeps its own copy, so the caller may
// change the grid while the job runs. At 4 bytes and a bit per cell it is a sixth of a
// TempBlock per cell, which is what makes meshing a 64³ grid take well under a millisecond.
struct CellBuffer {
  ActiveBits active;
  // The same bits with rows along y, one row per (x, z): size (Y, X, Z). Lets planes across x
  // be compared a word at a time too.
  ActiveBits alongY;
  std::unique_ptr<uint32_t[]> colourIds;  // written for set cells only
  std::vector<Engine::Color> colours;

  Engine::Vector3Int size() const { return active.size; }
  void Release() {
    active = ActiveBits();
    alongY = ActiveBits();
    colourIds.reset();
    std::vector<Engine::Color>().swap(colours);
  }
};

// The greedy meshing shared by every builder. For an axis d with in-plane axes
// u = (d + 1) mod 3 and v = (d + 2) mod 3, each plane between layer L and layer L + 1
// (L from -1 to size[d] - 1; cells outside the grid are empty) gets a face mask of
// size[u] × size[v] entries: where a set cell meets an empty one, the set cell's colour and
// normal -1 (set cell before the plane, face towards +d) or +1 (set cell after it). The mask
// is swept row by row (v), entry by entry (u); each face not yet used starts a quad as wide
// along u as equal faces run, then as tall along v as every row under it allows. Faces are
// equal when TempBlock::Equals says so (same normal, colours within the tolerance).
//
// The mask is kept as one bit per entry plus, for set bits only, the face's colour id and
// normal packed into one word; colours are compared through the colour table. That yields the
// same quads in the same order as a mask of full records, while skipping empty stretches a
// word at a time.
class GreedyMesher {
 public:
  struct Scratch {  // one plane's mask; reused across planes by one worker
    std::vector<uint64_t> bits;
    std::vector<uint32_t> entries;
  };

  // One record per cell: a set cell gets its colour and active 1, an empty cell all zeros.
  static void CullVoxels(const VoxelData& chunk, std::vector<TempBlock>& result);
  // The compact form the builders' jobs mesh from.
  static void Cull(const VoxelData& chunk, CellBuffer& cells);
  // Every place a face can be: 3·X·Y·Z + X·Y + Y·Z + Z·X. No grid yields more quads.
  static int64_t FacePositions(Engine::Vector3Int size);
  // Number of work items when each plane is one item: X + Y + Z + 3.
  static int PlaneCount(Engine::Vector3Int size) { return size.x + size.y + size.z + 3; }
  // Work item k of the per-plane split to (axis, layer L).
  static void PlaneOfItem(Engine::Vector3Int size, int k, int& axis, int& layer);

  // Meshes one plane; `emit(const MeshQuad&)` gets each quad.
  template <typename Emit>
  static void MeshPlane(const CellBuffer& cells, int d, int layer, Scratch& mask,
                        Emit&& emit);
  // Meshes every plane of axis d, reusing one mask.
  template <typename Emit>
  static void MeshAxis(const CellBuffer& cells, int d, Scratch& mask, Emit&& emit) {
    for (int layer = -1; layer < cells.active.size[d]; ++layer) MeshPlane(cells, d, layer, mask, emit);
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
  static uint32_t Pack(uint32_t colourId, int normal) { return (colourId << 1) | (normal > 0 ? 1u : 0u); }
  static uint32_t ColourOf(uint32_t e) { return e >> 1; }
  static int NormalOf(uint32_t e) { return (e & 1u) ? 1 : -1; }
  static bool Same(const Engine::Color* colours, uint32_t a, uint32_t b) {
    if (((a ^ b) & 1u) != 0) return false;
    if (a == b) return true;
    const Engine::Color d = colours[ColourOf(a)] - colours[ColourOf(b)];
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < TempBlock::ColorTolerance;
  }
  static bool Test(const uint64_t* row, int i) { return (row[i >> 6] >> (i & 63)) & 1u; }
  static void Clear(uint64_t* row, int from, int count) {
    for (int i = from; i < from + count; ++i) row[i >> 6] &= ~(uint64_t(1) << (i & 63));
  }
};

template <typename Emit>
void GreedyMesher::MeshPlane(const CellBuffer& cells, int d, int layer, Scratch& mask, Emit&& emit) {
  const ActiveBits& active = cells.active;
  const uint32_t* ids = cells.colourIds.get();
  const Engine::Color* colours = cells.colours.data();
  const Engine::Vector3Int size = active.size;
  const int u = (d + 1) % 3, v = (d + 2) % 3;
  const int su = size[u], sv = size[v];
  if (su <= 0 || sv <= 0 || size[d] <= 0) return;
  const int wu = (su + 63) / 64;  // words per mask row
  mask.bits.assign(static_cast<size_t>(wu) * static_cast<size_t>(sv), 0);
  if (mask.entries.size() < static_cast<size_t>(su) * static_cast<size_t>(sv)) {
    mask.entries.resize(static_cast<size_t>(su) * static_cast<size_t>(sv));
  }
  uint64_t* bits = mask.bits.data();
  uint32_t* entries = mask.entries.data();
  const bool hasCurrent = layer >= 0;
  const bool hasCompare = layer < size[d] - 1;
  const int X = size.x, Y = size.y, Z = size.z, W = active.wordsPerRow;
  bool any = false;

  // Faces of this plane: where the layer before and the layer after differ.
  if (d == 2) {  // mask rows are y, bits are x: whole words at once
    for (int y = 0; y < Y; ++y) {
      const uint64_t* a = hasCurrent ? active.Row(y, layer) : nullptr;
      const uint64_t* b = hasCompare ? active.Row(y, layer + 1) : nullptr;
      for (int k = 0; k < W; ++k) {
        const uint64_t wa = a ? a[k] : 0, wb = b ? b[k] : 0;
        uint64_t f = wa ^ wb;
        if (!f) continue;
        any = true;
        bits[static_cast<size_t>(y) * wu + k] = f;
        while (f) {
          const int bit = __builtin_ctzll(f);
          f &= f - 1;
          const int x = k * 64 + bit;
          const int cell = x + X * (y + Y * layer);
          entries[x + X * y] = ((wa >> bit) & 1u) ? Pack(ids[cell], -1) : Pack(ids[cell + X * Y], +1);
        }
      }
    }
  } else if (d == 1) {  // mask rows are x, bits are z
    for (int z = 0; z < Z; ++z) {
      const uint64_t* a = hasCurrent ? active.Row(layer, z) : nullptr;
      const uint64_t* b = hasCompare ? active.Row(layer + 1, z) : nullptr;
      for (int k = 0; k < W; ++k) {
        const uint64_t wa = a ? a[k] : 0, wb = b ? b[k] : 0;
        uint64_t f = wa ^ wb;
        if (!f) continue;
        any = true;
        while (f) {
          const int bit = __builtin_ctzll(f);
          f &= f - 1;
          const int x = k * 64 + bit;
          bits[static_cast<size_t>(x) * wu + (z >> 6)] |= uint64_t(1) << (z & 63);
          const int cell = x + X * (layer + Y * z);
          entries[z + Z * x] = ((wa >> bit) & 1u) ? Pack(ids[cell], -1) : Pack(ids[cell + X], +1);
        }
      }
    }
  } else {  // d == 0: mask rows are z, bits are y: whole words of the rows along y
    const int WY = cells.alongY.wordsPerRow;
    for (int z = 0; z < Z; ++z) {
      const uint64_t* a = hasCurrent ? cells.alongY.Row(layer, z) : nullptr;
      const uint64_t* b = hasCompare ? cells.alongY.Row(layer + 1, z) : nullptr;
      for (int k = 0; k < WY; ++k) {
        const uint64_t wa = a ? a[k] : 0, wb = b ? b[k] : 0;
        uint64_t f = wa ^ wb;
        if (!f) continue;
        any = true;
        bits[static_cast<size_t>(z) * wu + k] = f;
        while (f) {
          const int bit = __builtin_ctzll(f);
          f &= f - 1;
          const int y = k * 64 + bit;
          const int cell = layer + X * (y + Y * z);
          entries[y + Y * z] = ((wa >> bit) & 1u) ? Pack(ids[cell], -1) : Pack(ids[cell + 1], +1);
        }
      }
    }
  }
  if (!any) return;

  const float plane = static_cast<float>(layer + 1) - 0.5f;
  for (int j = 0; j < sv; ++j) {
    uint64_t* row = bits + static_cast<size_t>(j) * wu;
    for (int k = 0; k < wu; ++k) {
      while (row[k]) {
        const int i = k * 64 + __builtin_ctzll(row[k]);
        const size_t n = static_cast<size_t>(i) + static_cast<size_t>(su) * static_cast<size_t>(j);
        const uint32_t e = entries[n];
        int w = 1;
        while (i + w < su && Test(row, i + w) && Same(colours, entries[n + static_cast<size_t>(w)], e)) ++w;
        int h = 1;
        for (; j + h < sv; ++h) {
          const uint64_t* below = row + static_cast<size_t>(h) * wu;
          const uint32_t* eb = entries + n + static_cast<size_t>(h) * static_cast<size_t>(su);
          bool ok = true;
          for (int q = 0; q < w; ++q) {
            if (!Test(below, i + q) || !Same(colours, eb[q], e)) { ok = false; break; }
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
        TempBlock face;
        face.color = colours[ColourOf(e)];
        face.active = 0;
        face.normal = NormalOf(e);
        emit(MeshQuad(bl, bl + du, bl + du + dv, bl + dv, face));
        for (int l = 0; l < h; ++l) Clear(row + static_cast<size_t>(l) * wu, i, w);
      }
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
