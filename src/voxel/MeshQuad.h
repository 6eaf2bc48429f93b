#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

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

// Quads written through a cursor: room for a plane's quads is made before it is swept, so
// each quad then costs one 16-byte store and no check.
class QuadRun {
 public:
  // Room for n more quads: where the next one goes. Commit says where they ended.
  PackedQuad* Room(size_t n) {
    if (size_ + n > capacity_) Grow(size_ + n);
    return data_.get() + size_;
  }
  void Commit(const PackedQuad* end) { size_ = static_cast<size_t>(end - data_.get()); }
  // A quad as its two words: where and how large it is, and what it is (see PackedQuad's
  // field order; little-endian).
  static uint64_t Extent(int i, int j, int w, int h) {
    return uint64_t(uint16_t(i)) | uint64_t(uint16_t(j)) << 16 | uint64_t(uint16_t(w)) << 32 | uint64_t(uint16_t(h)) << 48;
  }
  static uint64_t Face(int plane, int axis, int normal, uint32_t colour) {
    return uint64_t(uint16_t(plane)) | uint64_t(uint8_t(axis)) << 16 | uint64_t(uint8_t(int8_t(normal))) << 24 |
           uint64_t(colour) << 32;
  }
  static PackedQuad* Put(PackedQuad* at, uint64_t extent, uint64_t face) {
    const uint64_t words[2] = {extent, face};
    std::memcpy(at, words, sizeof(words));
    return at + 1;
  }

  const PackedQuad* data() const { return data_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }

 private:
  void Grow(size_t n) {
    const size_t capacity = std::max({n, 2 * capacity_, size_t(256)});
    auto data = std::make_unique_for_overwrite<PackedQuad[]>(capacity);
    if (size_) std::memcpy(data.get(), data_.get(), size_ * sizeof(PackedQuad));
    data_ = std::move(data);
    capacity_ = capacity;
  }
  std::unique_ptr<PackedQuad[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

}  // namespace VoxelDestruction
