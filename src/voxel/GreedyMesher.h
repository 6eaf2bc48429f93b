#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"
#include "voxel/MeshQuad.h"
#include "voxel/QuadList.h"
#include "voxel/VoxelData.h"

namespace VoxelDestruction {

// Which cells are set, one bit per cell, in rows of 64-bit words: size (A, B, C) holds a row of
// A bits for each (b, c), row index b + B·c.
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
  const uint64_t* Row(int b, int c) const {
    return words.data() + static_cast<size_t>(wordsPerRow) * static_cast<size_t>(b + size.y * c);
  }
  uint64_t* Row(int b, int c) {
    return words.data() + static_cast<size_t>(wordsPerRow) * static_cast<size_t>(b + size.y * c);
  }
};

// The culled grid as the mesher reads it. A job keeps its own copy, so the caller may change
// the grid while the job runs.
//
// The set cells are held three times over, as bit rows along x, along y and along z, so that
// every plane of every axis is compared a word (64 cells) at a time. Colours are held once, in
// a palette; each surface cell (a set cell with an empty neighbour, the only cells that get
// faces) has its palette index, in as few bytes as the palette's size allows (one for up to 256
// colours, as in every .vox model), so that the indices of a 64³ grid fit a core's cache.
// Interior cells get none: their colours are never looked at.
struct CellBuffer {
  ActiveBits alongX;  // rows along x, one per (y, z): size (X, Y, Z)
  ActiveBits alongY;  // rows along y, one per (x, z): size (Y, X, Z)
  ActiveBits alongZ;  // rows along z, one per (x, y): size (Z, X, Y)
  std::unique_ptr<uint8_t[]> colourIds;  // palette index, written for surface cells only
  int idBytes = 1;                        // 1, 2 or 4 bytes per index
  std::shared_ptr<const std::vector<Engine::Color>> palette;  // distinct colours (exact values)
  // Faces merge when their colours are within TempBlock::ColorTolerance. Distinct palette
  // colours that close are rare (they are never two palette entries of a .vox file). When
  // there are some and they fall into groups whose members are all that close to each other,
  // group[c] names colour c's group and faces merge by group. When they do not (a close to b,
  // b close to c, a not close to c), which faces merge depends on the order of the sweep, and
  // `chained` sends the grid to the mesher that compares faces one by one, as the sweep does.
  std::vector<uint32_t> group;  // empty: every colour is its own group
  uint32_t groups = 0;
  bool chained = false;

  Engine::Vector3Int size() const { return alongX.size; }
  template <typename Id>
  const Id* Ids() const {
    return reinterpret_cast<const Id*>(colourIds.get());
  }
  void Release() {
    alongX = ActiveBits();
    alongY = ActiveBits();
    alongZ = ActiveBits();
    colourIds.reset();
    idBytes = 1;
    palette.reset();
    std::vector<uint32_t>().swap(group);
    groups = 0;
    chained = false;
  }
};

// The greedy meshing shared by every builder. For an axis d with in-plane axes
// u = (d + 1) mod 3 and v = (d + 2) mod 3, each plane between layer L and layer L + 1
// (L from -1 to size[d] - 1; cells outside the grid are empty) has a face wherever a set cell
// meets an empty one: the set cell's colour, normal -1 (set cell before the plane, face towards
// +d) or +1 (set cell after it). The faces are swept row by row (v), face by face (u); each
// face not yet used starts a quad as wide along u as equal faces run, then as tall along v as
// every row under it allows. Faces are equal when TempBlock::Equals says so (same normal,
// colours within the tolerance).
//
// A plane's faces are found a word at a time (the XOR of two layers' bit rows) and sorted into
// one bit mask per (colour group, normal). Equal faces are then exactly the set bits of one
// mask, so a run is a count of trailing ones and a row under it fits when a mask test says so.
// Quads of different masks never touch the same face, and each mask is swept in the same row
// order as the whole plane would be, so the quads are the ones the plain sweep gives; only
// their order within a plane differs (grouped by colour and normal). Chained near colours, and
// planes in thousands of colours (too many masks), are swept face by face instead.
class GreedyMesher {
 public:
  // One worker's working memory, reused across planes and grids.
  struct Scratch {
    struct KeySlot {
      uint32_t plane;  // the plane that last used the key (its generation)
      uint32_t slot;   // the key's slot in that plane
    };
    // Per slot, in order of first use: its key (2·group + (normal > 0)), size[v] rows of mask
    // words, and a bit per row that has faces. Masks and row bits are all zero between planes.
    std::vector<uint32_t> slotKeys;
    std::vector<uint64_t> masks;
    std::vector<uint64_t> rowBits;
    std::vector<KeySlot> keys;  // per key
    uint32_t generation = 0;
    QuadRun plane;  // a plane's quads before they are stored
    // The face-by-face mesher's mask: a bit per face and, for set bits, colour and normal.
    std::vector<uint64_t> bits;
    std::vector<uint32_t> entries;
  };

  // The calling thread's scratch.
  static Scratch& ThreadScratch();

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

  // Appends the quads of one plane to `out`.
  static void MeshPlane(const CellBuffer& cells, int d, int layer, Scratch& scratch, QuadRun& out);
  // Meshes planes first..last of axis d into `quads`, storing each plane's quads at once.
  static void MeshLayers(const CellBuffer& cells, int d, int first, int last, QuadList& quads);

  // Appends each quad's four vertices and six indices to the safe builder's lists. For quad k
  // (vertex base V = 4k): vertices bottomLeft, bottomRight, topLeft, topRight; triangles V,
  // V−N+2, V+N+2 and V+3, V+N+1, V−N+1 with N the face's normal, so that (b − a) × (c − a)
  // of each triangle points out of the set cell; all four colours the face's; uvs (0, 0),
  // (0, 1), (1, 0), (1, 1).
  static void AppendQuads(const PackedQuad* quads, size_t count, const Engine::Color* palette,
                          std::vector<Engine::Vector3>& vertices, std::vector<int>& triangles,
                          std::vector<Engine::Vector2>& uvs, std::vector<Engine::Color>& colors);

  // The engine mesh of a list of quads, laid out as AppendQuads does, with bounds and normals.
  // 16-bit indices unless use32BitInt; a mesh with more vertices than 16 bits can address is
  // given 32-bit indices with a warning. Every array is written once, straight from the quads.
  // The mesh's arrays are kept for reuse by a later mesh of about their size when it is let go
  // (see DropSpareMeshArrays).
  static Engine::MeshPtr QuadsToMesh(const QuadList& quads, bool use32BitInt);
  // Frees the arrays of let-go meshes kept for reuse.
  static void DropSpareMeshArrays();
  // Fills the index format, bounds and normals of a mesh whose arrays AppendQuads laid out.
  static void FinishMesh(Engine::Mesh& mesh, bool use32BitInt);
};

}  // namespace VoxelDestruction
