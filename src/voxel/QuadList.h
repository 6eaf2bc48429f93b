#pragma once
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "voxel/MeshQuad.h"

namespace VoxelDestruction {

// The quads a job stores, in chunks that double in size as they fill: chunk c holds
// First << c quads, so the memory held is never more than about twice the quads stored
// (plus the first chunk), and stored quads never move. Work items on several workers append
// concurrently: each claims its slots with one atomic add and allocates a missing chunk with
// a compare-and-swap. Reading (Size, ForEachRun) is for after the writers are done.
//
// `limit` caps what is stored: claims past it are counted but not written (see
// FixedQuadBuffer::RepairOverflow).
class QuadList {
 public:
  static constexpr int FirstBits = 8;  // the first chunk holds 256 quads (4 KB)
  static constexpr int64_t Unlimited = std::numeric_limits<int64_t>::max();

  QuadList() = default;
  QuadList(const QuadList&) = delete;
  QuadList& operator=(const QuadList&) = delete;
  ~QuadList() { Release(); }

  // The colours the quads' `colour` fields index. Kept here as well as in the cells, so the
  // cells can be released before the mesh is assembled.
  std::shared_ptr<const std::vector<Engine::Color>> palette;

  void SetLimit(int64_t limit) { limit_ = std::max<int64_t>(0, limit); }
  int64_t Limit() const { return limit_; }

  // Stores n quads; safe to call from several threads at once.
  void Append(const PackedQuad* quads, int64_t n) {
    if (n <= 0) return;
    const int64_t first = claimed_.fetch_add(n, std::memory_order_relaxed);
    int64_t end = std::min(first + n, limit_);
    for (int64_t at = first; at < end;) {
      const int c = ChunkOf(at);
      const int64_t chunkEnd = ChunkStart(c + 1);
      const int64_t count = std::min(end, chunkEnd) - at;
      std::memcpy(Chunk(c) + (at - ChunkStart(c)), quads + (at - first), static_cast<size_t>(count) * sizeof(PackedQuad));
      at += count;
    }
  }
  void Append(const QuadRun& quads) { Append(quads.data(), static_cast<int64_t>(quads.size())); }

  // Quads claimed, stored or not.
  int64_t Claimed() const { return claimed_.load(std::memory_order_relaxed); }
  // Quads stored.
  int64_t Size() const { return std::min(Claimed(), limit_); }
  bool Overflowed() const { return Claimed() > limit_; }
  // Bytes of quad memory held.
  size_t ReservedBytes() const {
    size_t bytes = 0;
    for (int c = 0; c < MaxChunks; ++c)
      if (chunks_[c].load(std::memory_order_relaxed)) bytes += static_cast<size_t>(ChunkSize(c)) * sizeof(PackedQuad);
    return bytes;
  }

  // f(const PackedQuad* run, int64_t count) for each chunk's stored quads, in order.
  template <typename F>
  void ForEachRun(F&& f) const {
    const int64_t n = Size();
    for (int c = 0; c < MaxChunks && ChunkStart(c) < n; ++c) {
      f(chunks_[c].load(std::memory_order_acquire), std::min(n, ChunkStart(c + 1)) - ChunkStart(c));
    }
  }

  // Forgets the quads but keeps the memory, for a list that is filled again.
  void Clear() { claimed_.store(0, std::memory_order_relaxed); }
  // Forgets the quads and frees the memory; the limit and palette go too.
  void Release() {
    for (auto& c : chunks_) delete[] c.exchange(nullptr);
    claimed_.store(0, std::memory_order_relaxed);
    limit_ = Unlimited;
    palette.reset();
  }

 private:
  static constexpr int MaxChunks = 48;
  static int64_t ChunkSize(int c) { return int64_t(1) << (FirstBits + c); }
  // Chunks 0..c-1 hold First·(2^c - 1) quads.
  static int64_t ChunkStart(int c) { return ((int64_t(1) << c) - 1) << FirstBits; }
  static int ChunkOf(int64_t index) { return 63 - __builtin_clzll(static_cast<uint64_t>((index >> FirstBits) + 1)); }

  PackedQuad* Chunk(int c) {
    PackedQuad* p = chunks_[c].load(std::memory_order_acquire);
    if (p) return p;
    // Allocated, not touched: a chunk's pages are first written by the quads themselves.
    auto* fresh = new PackedQuad[static_cast<size_t>(ChunkSize(c))];
    if (chunks_[c].compare_exchange_strong(p, fresh, std::memory_order_acq_rel, std::memory_order_acquire)) return fresh;
    delete[] fresh;  // another worker got there first
    return p;
  }

  std::atomic<int64_t> claimed_{0};
  int64_t limit_ = Unlimited;
  std::array<std::atomic<PackedQuad*>, MaxChunks> chunks_{};
};

}  // namespace VoxelDestruction
