#include "voxel/GreedyMesher.h"

#include <array>
#include <cstring>
#include <unordered_map>

#include "engine/core/Log.h"

namespace VoxelDestruction {

namespace {
// Transposes a 64×64 bit matrix in place: bit c of row r goes to bit r of row c.
void Transpose64(uint64_t a[64]) {
  uint64_t m = 0x00000000FFFFFFFFull;
  for (int j = 32; j; j >>= 1, m ^= m << j) {
    for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
      a[k] ^= t << j;
      a[k | j] ^= t;
    }
  }
}

// Rows along y from rows along x, 64×64 tiles at a time.
void BuildAlongY(const ActiveBits& along, ActiveBits& out) {
  const Engine::Vector3Int s = along.size;
  out.Reset({s.y, s.x, s.z});
  uint64_t tile[64];
  for (int z = 0; z < s.z; ++z)
    for (int ty = 0; ty * 64 < s.y; ++ty)
      for (int tx = 0; tx < along.wordsPerRow; ++tx) {
        bool any = false;
        for (int r = 0; r < 64; ++r) {
          const int y = ty * 64 + r;
          tile[r] = y < s.y ? along.Row(y, z)[tx] : 0;
          any |= tile[r] != 0;
        }
        if (!any) continue;
        Transpose64(tile);
        for (int c = 0; c < 64 && tx * 64 + c < s.x; ++c) {
          // Row (x, z) of the transposed bits: index x + X·z, as Row(x, z) with size (Y, X, Z).
          out.words[static_cast<size_t>(out.wordsPerRow) * static_cast<size_t>(tx * 64 + c + s.x * z) +
                    static_cast<size_t>(ty)] = tile[c];
        }
      }
}
}  // namespace

void GreedyMesher::CullVoxels(const VoxelData& chunk, std::vector<TempBlock>& result) {
  result.clear();
  result.reserve(chunk.Blocks.size());
  for (const Voxel& v : chunk.Blocks) {
    TempBlock t{};
    if (v.active) {
      t.color = v.color;
      t.active = 1;
    }
    result.push_back(t);
  }
}

void GreedyMesher::Cull(const VoxelData& chunk, CellBuffer& cells) {
  const Engine::Vector3Int s = chunk.Size;
  ActiveBits& bits = cells.active;
  cells.colours.clear();
  // A grid whose size does not match its cells, or is over the cell limit (a caller's
  // mistake), meshes as empty: the buffers below are sized from the size.
  if (!chunk.Consistent()) {
    Engine::Log::Errorf("Voxel grid of size {}x{}x{} has {} cells; meshing it as empty.", s.x, s.y, s.z,
                        chunk.Blocks.size());
    bits.Reset({0, 0, 0});
    cells.alongY.Reset({0, 0, 0});
    cells.colourIds.reset();
    return;
  }
  bits.Reset(s);
  cells.colourIds = std::make_unique_for_overwrite<uint32_t[]>(std::max<size_t>(chunk.Blocks.size(), 1));
  uint32_t* ids = cells.colourIds.get();

  // Colour to id: a small direct-mapped cache in front of a map, keyed by the exact bits.
  using Key = std::array<uint32_t, 4>;
  struct KeyHash {
    size_t operator()(const Key& k) const {
      uint64_t h = 1469598103934665603ull;
      for (uint32_t w : k) h = (h ^ w) * 1099511628211ull;
      return static_cast<size_t>(h ^ (h >> 29));
    }
  };
  std::unordered_map<Key, uint32_t, KeyHash> map;
  struct Slot { Key key; uint32_t id; bool used; };
  std::array<Slot, 64> cache{};
  auto idOf = [&](const Engine::Color& c) {
    Key k;
    std::memcpy(k.data(), &c, sizeof(k));
    const size_t h = KeyHash{}(k);
    Slot& slot = cache[h & 63];
    if (slot.used && slot.key == k) return slot.id;
    auto [it, added] = map.emplace(k, static_cast<uint32_t>(cells.colours.size()));
    if (added) cells.colours.push_back(c);
    slot = {k, it->second, true};
    return it->second;
  };

  size_t i = 0;
  for (int z = 0; z < s.z; ++z)
    for (int y = 0; y < s.y; ++y) {
      uint64_t* row = bits.words.data() + static_cast<size_t>(bits.wordsPerRow) * static_cast<size_t>(y + s.y * z);
      for (int x = 0; x < s.x; ++x, ++i) {
        const Voxel& v = chunk.Blocks[i];
        if (!v.active) continue;
        row[x >> 6] |= uint64_t(1) << (x & 63);
        ids[i] = idOf(v.color);
      }
    }
  BuildAlongY(bits, cells.alongY);
}

int64_t GreedyMesher::FacePositions(Engine::Vector3Int size) {
  // Sized from a checked grid only; anything else has no faces.
  if (VoxelData::CellCount(size) < 0) return 0;
  const int64_t x = size.x, y = size.y, z = size.z;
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
