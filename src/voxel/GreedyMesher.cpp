#include "voxel/GreedyMesher.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <numeric>

#include "engine/core/Log.h"

namespace VoxelDestruction {

namespace {

using Engine::Color;
using Engine::Vector2;
using Engine::Vector3;
using Engine::Vector3Int;

bool Near(const Color& a, const Color& b) {
  const Color d = a - b;
  return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < TempBlock::ColorTolerance;
}

// ---------------------------------------------------------------- bit rows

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

// Rows along y, one per (x, z), from rows along x: for each z, 64×64 tiles of (y, x).
void BuildAlongY(const ActiveBits& along, ActiveBits& out) {
  const Vector3Int s = along.size;
  out.Reset({s.y, s.x, s.z});
  uint64_t tile[64];
  for (int z = 0; z < s.z; ++z)
    for (int ty = 0; ty * 64 < s.y; ++ty)
      for (int tx = 0; tx < along.wordsPerRow; ++tx) {
        uint64_t any = 0;
        for (int r = 0; r < 64; ++r) {
          const int y = ty * 64 + r;
          tile[r] = y < s.y ? along.Row(y, z)[tx] : 0;
          any |= tile[r];
        }
        if (!any) continue;
        Transpose64(tile);
        for (int c = 0; c < 64 && tx * 64 + c < s.x; ++c) out.Row(tx * 64 + c, z)[ty] = tile[c];
      }
}

// Rows along z, one per (x, y), from rows along x: for each y, 64×64 tiles of (z, x).
void BuildAlongZ(const ActiveBits& along, ActiveBits& out) {
  const Vector3Int s = along.size;
  out.Reset({s.z, s.x, s.y});
  uint64_t tile[64];
  for (int y = 0; y < s.y; ++y)
    for (int tz = 0; tz * 64 < s.z; ++tz)
      for (int tx = 0; tx < along.wordsPerRow; ++tx) {
        uint64_t any = 0;
        for (int r = 0; r < 64; ++r) {
          const int z = tz * 64 + r;
          tile[r] = z < s.z ? along.Row(y, z)[tx] : 0;
          any |= tile[r];
        }
        if (!any) continue;
        Transpose64(tile);
        for (int c = 0; c < 64 && tx * 64 + c < s.x; ++c) out.Row(tx * 64 + c, y)[tz] = tile[c];
      }
}

// ---------------------------------------------------------------- palette

// Colour to palette index by exact bits. Neighbouring cells mostly share a colour, so the last
// colour is checked first; the rest go to an open-addressed table.
class PaletteBuilder {
 public:
  explicit PaletteBuilder(std::vector<Color>& colours) : colours_(colours) { Rehash(64); }

  uint32_t IdOf(const Color& c) {
    Key k;
    std::memcpy(&k, &c, sizeof(k));
    if (k.lo == last_.lo && k.hi == last_.hi && lastId_ != kNone) return lastId_;
    last_ = k;
    lastId_ = Find(k, c);
    return lastId_;
  }

 private:
  struct Key {
    uint64_t lo, hi;
  };
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

  size_t Slot(const Key& k) const {
    const uint64_t h = (k.lo * 0x9E3779B97F4A7C15ull) ^ (k.hi * 0xC2B2AE3D27D4EB4Full);
    return static_cast<size_t>(h >> 32) & mask_;
  }
  uint32_t Find(const Key& k, const Color& c) {
    for (size_t i = Slot(k);; i = (i + 1) & mask_) {
      if (ids_[i] == kNone) {
        const uint32_t id = static_cast<uint32_t>(colours_.size());
        colours_.push_back(c);
        keys_[i] = k;
        ids_[i] = id;
        if (colours_.size() * 2 > ids_.size()) Rehash(ids_.size() * 2);
        return id;
      }
      if (keys_[i].lo == k.lo && keys_[i].hi == k.hi) return ids_[i];
    }
  }
  void Rehash(size_t slots) {
    std::vector<Key> keys(slots, Key{0, 0});
    std::vector<uint32_t> ids(slots, kNone);
    mask_ = slots - 1;
    for (size_t j = 0; j < ids_.size(); ++j) {
      if (ids_[j] == kNone) continue;
      size_t i = Slot(keys_[j]);
      while (ids[i] != kNone) i = (i + 1) & mask_;
      keys[i] = keys_[j];
      ids[i] = ids_[j];
    }
    keys_.swap(keys);
    ids_.swap(ids);
  }

  std::vector<Color>& colours_;
  std::vector<Key> keys_;
  std::vector<uint32_t> ids_;
  size_t mask_ = 0;
  Key last_{0, 0};
  uint32_t lastId_ = kNone;
};

// Finds palette colours within the merge tolerance of each other (see CellBuffer::group).
// Near pairs are found by a sweep over the colours sorted by red; past a budget of pair tests
// (a palette of very many colours with nearly equal red) the grid goes to the face-by-face
// mesher, which is right for any palette.
void GroupNearColours(const std::vector<Color>& p, CellBuffer& cells) {
  const uint32_t n = static_cast<uint32_t>(p.size());
  cells.groups = n;
  if (n < 2) return;
  int64_t budget = int64_t(1) << 22;
  auto giveUp = [&] {
    cells.chained = true;
    cells.group.clear();
    cells.groups = n;
  };
  std::vector<uint32_t> order;
  order.reserve(n);
  for (uint32_t i = 0; i < n; ++i)
    if (!std::isnan(p[i].r)) order.push_back(i);  // a NaN colour is near nothing
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return p[a].r < p[b].r; });
  std::vector<uint32_t> parent;
  auto root = [&](uint32_t c) {
    while (parent[c] != c) c = parent[c] = parent[parent[c]];
    return c;
  };
  for (size_t a = 0; a < order.size(); ++a)
    for (size_t b = a + 1; b < order.size() && p[order[b]].r - p[order[a]].r < 2e-5f; ++b) {
      if (--budget < 0) return giveUp();
      if (!Near(p[order[a]], p[order[b]])) continue;
      if (parent.empty()) {
        parent.resize(n);
        std::iota(parent.begin(), parent.end(), 0u);
      }
      parent[root(order[a])] = root(order[b]);
    }
  if (parent.empty()) return;

  // Groups in order of their first colour; each must be all near each other.
  std::vector<uint32_t> groupOfRoot(n, std::numeric_limits<uint32_t>::max());
  std::vector<std::vector<uint32_t>> members;
  cells.group.resize(n);
  for (uint32_t c = 0; c < n; ++c) {
    uint32_t& g = groupOfRoot[root(c)];
    if (g == std::numeric_limits<uint32_t>::max()) {
      g = static_cast<uint32_t>(members.size());
      members.emplace_back();
    }
    cells.group[c] = g;
    members[g].push_back(c);
  }
  cells.groups = static_cast<uint32_t>(members.size());
  for (const auto& m : members)
    for (size_t a = 0; a < m.size(); ++a)
      for (size_t b = a + 1; b < m.size(); ++b) {
        if (--budget < 0 || !Near(p[m[a]], p[m[b]])) return giveUp();
      }
}

// ---------------------------------------------------------------- planes

// Where axis d's planes find their bit rows and cells. Rows hold bits along u; row r of
// layer L is the one at v = r.
struct PlaneFrame {
  int u, v;
  int su, sv, sd;
  const ActiveBits* bits;
  size_t rowStrideL, rowStrideR;      // row index = L·rowStrideL + r·rowStrideR
  size_t cellD, cellU, cellV;         // cell index strides along d, u and v

  PlaneFrame(const CellBuffer& cells, int d) {
    const Vector3Int s = cells.size();
    u = (d + 1) % 3;
    v = (d + 2) % 3;
    su = s[u];
    sv = s[v];
    sd = s[d];
    const size_t stride[3] = {1, static_cast<size_t>(s.x), static_cast<size_t>(s.x) * static_cast<size_t>(s.y)};
    cellD = stride[d];
    cellU = stride[u];
    cellV = stride[v];
    if (d == 0) {  // rows along y, one per (x, z): x is the layer, z the row
      bits = &cells.alongY;
      rowStrideL = 1;
      rowStrideR = static_cast<size_t>(s.x);
    } else if (d == 1) {  // rows along z, one per (x, y): y is the layer, x the row
      bits = &cells.alongZ;
      rowStrideL = static_cast<size_t>(s.x);
      rowStrideR = 1;
    } else {  // rows along x, one per (y, z): z is the layer, y the row
      bits = &cells.alongX;
      rowStrideL = static_cast<size_t>(s.y);
      rowStrideR = 1;
    }
  }
  const uint64_t* Row(int layer, int r) const {
    return bits->words.data() +
           static_cast<size_t>(bits->wordsPerRow) * (static_cast<size_t>(layer) * rowStrideL + static_cast<size_t>(r) * rowStrideR);
  }
};

[[gnu::always_inline]] inline bool AllSet(const uint64_t* row, int from, int count) {
  for (int at = from; at < from + count;) {
    const int bit = at & 63, n = std::min(64 - bit, from + count - at);
    const uint64_t m = (n == 64 ? ~uint64_t(0) : ((uint64_t(1) << n) - 1)) << bit;
    if ((row[at >> 6] & m) != m) return false;
    at += n;
  }
  return true;
}
[[gnu::always_inline]] inline void ClearBits(uint64_t* row, int from, int count) {
  for (int at = from; at < from + count;) {
    const int bit = at & 63, n = std::min(64 - bit, from + count - at);
    row[at >> 6] &= ~((n == 64 ? ~uint64_t(0) : ((uint64_t(1) << n) - 1)) << bit);
    at += n;
  }
}
// Set bits from `from` on, across words; the bit at `from` is set.
[[gnu::always_inline]] inline int RunLength(const uint64_t* row, int from, int words) {
  int k = from >> 6;
  const uint64_t rest = ~(row[k] >> (from & 63));
  const int n0 = rest ? __builtin_ctzll(rest) : 64;
  if (n0 < 64 - (from & 63)) return n0;  // ends inside this word
  int n = n0;
  for (++k; k < words; ++k) {
    if (~row[k]) return n + __builtin_ctzll(~row[k]);
    n += 64;
  }
  return n;
}

// The sweep of one mask: rows in order (those with faces, as its row bits say), runs in each
// row, each run as tall as the rows under it allow (the zero row under the last one stops
// it). Leaves the mask and its row bits zero. face(i, r) gives the second word of the quad
// starting at (i, r).
struct MaskSweep {
  uint64_t* m;
  uint64_t* rows;
  size_t rowBitWords;
  int wu;

  template <bool OneWord, typename Face>
  [[gnu::noinline]] PackedQuad* Run(PackedQuad* q, const Face& face) const {
    for (size_t rw = 0; rw < rowBitWords; ++rw) {
      // A row emptied by a quad from a row above is passed over.
      for (uint64_t pending = rows[rw]; pending; pending &= pending - 1) {
        const int r = static_cast<int>(rw * 64) + __builtin_ctzll(pending);
        if constexpr (OneWord) {
          uint64_t row = m[r];
          m[r] = 0;
          const uint64_t at = uint64_t(uint16_t(r)) << 16;
          while (row) {
            // The lowest run of set bits: adding its lowest bit carries through it.
            const uint64_t run = row & ~(row + (row & (~row + 1)));
            const int i = __builtin_ctzll(run);
            const int w = 64 - __builtin_clzll(run) - i;
            row &= ~run;
            int h = 1;
            for (uint64_t* below = m + r + 1; (*below & run) == run; ++below, ++h) *below &= ~run;
            q = QuadRun::Put(q, uint64_t(i) | at | uint64_t(w) << 32 | uint64_t(h) << 48, face(i, r));
          }
        } else {
          uint64_t* row = m + static_cast<size_t>(r) * wu;
          for (int k = 0; k < wu; ++k) {
            while (row[k]) {
              const int bit = __builtin_ctzll(row[k]);
              const uint64_t rest = ~(row[k] >> bit);
              if (rest && bit + __builtin_ctzll(rest) < 64) {  // the run ends inside this word
                const int w = __builtin_ctzll(rest);
                const uint64_t run = ((uint64_t(1) << w) - 1) << bit;
                row[k] &= ~run;
                int h = 1;
                for (uint64_t* below = row + wu + k; (*below & run) == run; below += wu, ++h) *below &= ~run;
                q = QuadRun::Put(q, QuadRun::Extent(k * 64 + bit, r, w, h), face(k * 64 + bit, r));
                continue;
              }
              const int i = k * 64 + bit;
              const int w = RunLength(row, i, wu);
              ClearBits(row, i, w);
              int h = 1;
              for (uint64_t* below = row + wu; AllSet(below, i, w); below += wu, ++h) ClearBits(below, i, w);
              q = QuadRun::Put(q, QuadRun::Extent(i, r, w, h), face(i, r));
            }
          }
        }
      }
      rows[rw] = 0;
    }
    return q;
  }
};

// A plane's masks may take this many words; a plane with more (group, normal) pairs than fit
// (thousands of colours) is swept face by face instead.
constexpr size_t kMaskWords = size_t(1) << 17;
// Masks of every key of a plane fit this many words (64 KB, about what a core keeps closest).
constexpr size_t kDirectWords = size_t(1) << 13;

// Sorts the plane's faces into one mask per (group, normal), then sweeps each mask. False,
// with nothing emitted, when the plane's masks would not fit kMaskWords.
template <typename Id, bool OneWord, bool Grouped>
bool MeshPlaneBits(const CellBuffer& cells, int d, int layer, GreedyMesher::Scratch& s, QuadRun& out) {
  const PlaneFrame f(cells, d);
  const int sv = f.sv, wu = f.bits->wordsPerRow;
  // A slot's mask: sv rows, and a row that stays zero under the last, which ends every run of
  // rows a quad grows down into.
  const size_t rowWords = static_cast<size_t>(sv + 1) * static_cast<size_t>(wu);
  const bool hasCurrent = layer >= 0, hasCompare = layer + 1 < f.sd;
  const Id* ids = cells.Ids<Id>();
  const uint32_t* group = cells.group.data();
  const bool uniform = cells.groups <= 1;

  if (++s.generation == 0) {  // the generations wrapped: no key may look current
    for (auto& k : s.keys) k.plane = 0;
    s.generation = 1;
  }
  const uint32_t gen = s.generation;
  const size_t keyCount = 2 * static_cast<size_t>(std::max<uint32_t>(cells.groups, 1));
  if (s.keys.size() < keyCount) s.keys.resize(keyCount, {0, 0});
  const size_t rowBitWords = (static_cast<size_t>(sv) + 63) / 64;
  // Slots a plane may have: a key per face at most, and no more than kMaskWords hold. Room
  // for up to 64 at first, doubled as needed.
  const size_t most = std::min<size_t>({keyCount, static_cast<size_t>(f.su) * static_cast<size_t>(sv),
                                        std::max<size_t>(2, kMaskWords / rowWords)});
  // With few keys (a palette of a few dozen colours) every key has its slot from the start,
  // and a face goes to its mask without a look-up.
  const bool direct = keyCount * rowWords <= kDirectWords;
  size_t room = direct ? keyCount : std::min<size_t>(most, 64);
  auto makeRoom = [&](size_t slots) {
    if (s.masks.size() < slots * rowWords) s.masks.resize(slots * rowWords, 0);
    if (s.rowBits.size() < slots * rowBitWords) s.rowBits.resize(slots * rowBitWords, 0);
    if (s.slotKeys.size() < slots) s.slotKeys.resize(slots);
  };
  makeRoom(room);
  GreedyMesher::Scratch::KeySlot* keys = s.keys.data();
  uint64_t* masks = s.masks.data();
  uint64_t* rowBits = s.rowBits.data();
  uint32_t slots = 0;
  if (direct) {
    slots = static_cast<uint32_t>(keyCount);
    for (uint32_t key = 0; key < slots; ++key) s.slotKeys[key] = key;
  }
  bool full = false;
  // The GNU spelling: after a lambda's parameters clang reads [[gnu::always_inline]] as naming
  // the lambda's type and refuses it; this reaches the call operator with both compilers.
  auto slotOf = [&](uint32_t key) __attribute__((always_inline)) {
    if (direct) return key;
    GreedyMesher::Scratch::KeySlot& k = keys[key];
    if (k.plane != gen) [[unlikely]] {
      if (slots == room) {
        if (room == most) {  // out of room: the faces so far go to slot 0, to be cleared
          full = true;
          return uint32_t(0);
        }
        room = std::min(most, 2 * room);
        makeRoom(room);
        masks = s.masks.data();
        rowBits = s.rowBits.data();
      }
      k.plane = gen;
      k.slot = slots++;
      s.slotKeys[k.slot] = key;
    }
    return k.slot;
  };
  auto mark = [&](uint32_t slot, int r, int k, uint64_t bits) __attribute__((always_inline)) {
    masks[slot * rowWords + static_cast<size_t>(r) * static_cast<size_t>(wu) + static_cast<size_t>(k)] |= bits;
    rowBits[slot * rowBitWords + static_cast<size_t>(r >> 6)] |= uint64_t(1) << (r & 63);
  };

  for (int r = 0; r < sv; ++r) {
    const uint64_t* a = hasCurrent ? f.Row(layer, r) : nullptr;
    const uint64_t* b = hasCompare ? f.Row(layer + 1, r) : nullptr;
    const size_t cellsBack = static_cast<size_t>(layer) * f.cellD + static_cast<size_t>(r) * f.cellV;
    for (int k = 0; k < wu; ++k) {
      const uint64_t wa = a ? a[k] : 0, wb = b ? b[k] : 0;
      uint64_t faces = wa ^ wb;
      if (!faces) continue;
      if (uniform) {
        if (wa & faces) mark(slotOf(0), r, k, wa & faces);
        if (wb & faces) mark(slotOf(1), r, k, wb & faces);
        continue;
      }
      const size_t first = cellsBack + static_cast<size_t>(k * 64) * f.cellU;
      do {
        const int bit = __builtin_ctzll(faces);
        faces &= faces - 1;
        // The face belongs to the set cell: the one before the plane, or the one after it.
        const uint32_t side = static_cast<uint32_t>(wb >> bit) & 1u;
        const uint32_t id = ids[first + static_cast<size_t>(bit) * f.cellU + side * f.cellD];
        mark(slotOf(2 * (Grouped ? group[id] : id) + side), r, k, uint64_t(1) << bit);
      } while (faces);
    }
  }
  if (full) {
    std::fill(masks, masks + slots * rowWords, 0);
    std::fill(rowBits, rowBits + slots * rowBitWords, 0);
    return false;
  }

  const int plane = layer + 1;
  // A plane has at most a face, so at most a quad, per position.
  PackedQuad* q = out.Room(static_cast<size_t>(f.su) * static_cast<size_t>(sv));
  for (size_t slot = 0; slot < slots; ++slot) {
    uint64_t* rows = rowBits + slot * rowBitWords;
    if (rowBitWords == 1 && !rows[0]) continue;  // a key with no face in this plane
    const uint32_t key = s.slotKeys[slot];
    const int side = static_cast<int>(key & 1u);
    const int normal = side ? 1 : -1;
    MaskSweep sweep{masks + slot * rowWords, rows, rowBitWords, wu};
    if constexpr (Grouped) {
      // In a group of colours, the quad takes the colour of its first face.
      const size_t cellLayer = static_cast<size_t>(layer + side) * f.cellD;
      q = sweep.Run<OneWord>(q, [&](int i, int r) {
        const Id first = ids[cellLayer + static_cast<size_t>(i) * f.cellU + static_cast<size_t>(r) * f.cellV];
        return QuadRun::Face(plane, d, normal, first);
      });
    } else {
      const uint64_t face = QuadRun::Face(plane, d, normal, key >> 1);
      q = sweep.Run<OneWord>(q, [face](int, int) { return face; });
    }
  }
  out.Commit(q);
  return true;
}

// The sweep face by face, comparing colours with TempBlock's tolerance: for palettes whose near
// colours do not form groups (see CellBuffer::group), and planes in too many colours for a mask
// each. The mask holds a bit per face and, for set bits, the face's colour index and normal.
template <typename Id>
void MeshPlaneByFace(const CellBuffer& cells, int d, int layer, GreedyMesher::Scratch& s, QuadRun& out) {
  const PlaneFrame f(cells, d);
  const int su = f.su, sv = f.sv, wu = f.bits->wordsPerRow;
  const Id* ids = cells.Ids<Id>();
  const Color* colours = cells.palette->data();
  s.bits.assign(static_cast<size_t>(wu) * static_cast<size_t>(sv), 0);
  if (s.entries.size() < static_cast<size_t>(su) * static_cast<size_t>(sv))
    s.entries.resize(static_cast<size_t>(su) * static_cast<size_t>(sv));
  uint64_t* bits = s.bits.data();
  uint32_t* entries = s.entries.data();
  const bool hasCurrent = layer >= 0, hasCompare = layer + 1 < f.sd;
  auto pack = [](uint32_t id, int side) { return (id << 1) | static_cast<uint32_t>(side); };
  auto same = [&](uint32_t a, uint32_t b) {
    if (((a ^ b) & 1u) != 0) return false;
    return a == b || Near(colours[a >> 1], colours[b >> 1]);
  };

  bool any = false;
  for (int r = 0; r < sv; ++r) {
    const uint64_t* a = hasCurrent ? f.Row(layer, r) : nullptr;
    const uint64_t* b = hasCompare ? f.Row(layer + 1, r) : nullptr;
    const size_t cellsBack = static_cast<size_t>(layer) * f.cellD + static_cast<size_t>(r) * f.cellV;
    for (int k = 0; k < wu; ++k) {
      const uint64_t wa = a ? a[k] : 0, wb = b ? b[k] : 0;
      uint64_t faces = wa ^ wb;
      if (!faces) continue;
      any = true;
      bits[static_cast<size_t>(r) * wu + k] = faces;
      while (faces) {
        const int bit = __builtin_ctzll(faces);
        faces &= faces - 1;
        const int i = k * 64 + bit;
        const size_t cell = cellsBack + static_cast<size_t>(i) * f.cellU;
        entries[i + static_cast<size_t>(su) * r] = ((wa >> bit) & 1u) ? pack(ids[cell], 0) : pack(ids[cell + f.cellD], 1);
      }
    }
  }
  if (!any) return;

  const int plane = layer + 1;
  PackedQuad* q = out.Room(static_cast<size_t>(su) * static_cast<size_t>(sv));
  for (int r = 0; r < sv; ++r) {
    uint64_t* row = bits + static_cast<size_t>(r) * wu;
    for (int k = 0; k < wu; ++k) {
      while (row[k]) {
        const int i = k * 64 + __builtin_ctzll(row[k]);
        const size_t n = static_cast<size_t>(i) + static_cast<size_t>(su) * static_cast<size_t>(r);
        const uint32_t e = entries[n];
        auto test = [](const uint64_t* bitRow, int at) { return (bitRow[at >> 6] >> (at & 63)) & 1u; };
        int w = 1;
        while (i + w < su && test(row, i + w) && same(entries[n + static_cast<size_t>(w)], e)) ++w;
        int h = 1;
        for (; r + h < sv; ++h) {
          const uint64_t* below = row + static_cast<size_t>(h) * wu;
          const uint32_t* eb = entries + n + static_cast<size_t>(h) * static_cast<size_t>(su);
          bool ok = true;
          for (int q = 0; q < w && ok; ++q) ok = test(below, i + q) && same(eb[q], e);
          if (!ok) break;
        }
        for (int l = 0; l < h; ++l) ClearBits(row + static_cast<size_t>(l) * wu, i, w);
        q = QuadRun::Put(q, QuadRun::Extent(i, r, w, h), QuadRun::Face(plane, d, (e & 1u) ? 1 : -1, e >> 1));
      }
    }
  }
  out.Commit(q);
}

// ---------------------------------------------------------------- mesh arrays

// Axis d's coordinates (plane, u, v) as (x, y, z): u = (d + 1) mod 3, v = (d + 2) mod 3.
// Selects rather than an indexed store, so the vector stays in registers.
[[gnu::always_inline]] inline Vector3 Place(int axis, float d, float u, float v) {
  return {axis == 0 ? d : axis == 1 ? v : u, axis == 0 ? u : axis == 1 ? d : v, axis == 0 ? v : axis == 1 ? u : d};
}

// Vertex order bottomLeft, bottomRight, topLeft, topRight: corner c is (c >> 1, c & 1) in (u, v).
// The triangles' vertex offsets for normal +1 and -1 (see AppendQuads).
constexpr uint8_t kTriangles[2][6] = {{0, 3, 1, 3, 0, 2}, {0, 1, 3, 3, 2, 0}};

[[gnu::always_inline]] inline Vector3 FaceNormal(int axis, int normal) {
  return Place(axis, static_cast<float>(-normal), 0.0f, 0.0f);
}

// Appends the arrays of n quads in one pass over them, each element written once (into
// reserved room when the caller reserved it); normals only when asked for.
template <typename Index>
void AppendQuadArrays(const PackedQuad* q, size_t n, const Color* palette, std::vector<Vector3>& vertices,
                      std::vector<Index>& triangles, std::vector<Vector2>& uvs, std::vector<Color>& colors,
                      std::vector<Vector3>* normals) {
  size_t V = vertices.size();
  for (const PackedQuad* end = q + n; q != end; ++q, V += 4) {
    const PackedQuad& p = *q;
    const float D = static_cast<float>(p.plane) - 0.5f;
    const float u0 = static_cast<float>(p.i) - 0.5f, u1 = static_cast<float>(p.i + p.w) - 0.5f;
    const float v0 = static_cast<float>(p.j) - 0.5f, v1 = static_cast<float>(p.j + p.h) - 0.5f;
    vertices.push_back(Place(p.axis, D, u0, v0));
    vertices.push_back(Place(p.axis, D, u0, v1));
    vertices.push_back(Place(p.axis, D, u1, v0));
    vertices.push_back(Place(p.axis, D, u1, v1));
    const uint8_t* pattern = kTriangles[p.normal > 0];
    for (int e = 0; e < 6; ++e) triangles.push_back(static_cast<Index>(V + pattern[e]));
    uvs.push_back({0, 0});
    uvs.push_back({0, 1});
    uvs.push_back({1, 0});
    uvs.push_back({1, 1});
    const Color c = palette[p.colour];
    for (int e = 0; e < 4; ++e) colors.push_back(c);
    if (normals) {
      const Vector3 normal = FaceNormal(p.axis, p.normal);
      for (int e = 0; e < 4; ++e) normals->push_back(normal);
    }
  }
}


// Writes n quads' arrays through raw pointers, one pass, each element once; widens lo and hi
// to the quads' corners. V is the first quad's vertex base.
void WriteQuadArrays(const PackedQuad* q, size_t n, const Color* palette, uint32_t V, Vector3* vertices,
                     Vector3* normals, Color* colors, Vector2* uvs, uint32_t* indices, Vector3& lo, Vector3& hi) {
  for (const PackedQuad* end = q + n; q != end; ++q, V += 4) {
    const PackedQuad& p = *q;
    const float D = static_cast<float>(p.plane) - 0.5f;
    const float u0 = static_cast<float>(p.i) - 0.5f, u1 = static_cast<float>(p.i + p.w) - 0.5f;
    const float v0 = static_cast<float>(p.j) - 0.5f, v1 = static_cast<float>(p.j + p.h) - 0.5f;
    const Vector3 bl = Place(p.axis, D, u0, v0), tr = Place(p.axis, D, u1, v1);
    vertices[0] = bl;
    vertices[1] = Place(p.axis, D, u0, v1);
    vertices[2] = Place(p.axis, D, u1, v0);
    vertices[3] = tr;
    vertices += 4;
    lo = glm::min(lo, bl);
    hi = glm::max(hi, tr);
    const Vector3 normal = FaceNormal(p.axis, p.normal);
    for (int e = 0; e < 4; ++e) normals[e] = normal;
    normals += 4;
    const Color c = palette[p.colour];
    for (int e = 0; e < 4; ++e) colors[e] = c;
    colors += 4;
    uvs[0] = {0, 0};
    uvs[1] = {0, 1};
    uvs[2] = {1, 0};
    uvs[3] = {1, 1};
    uvs += 4;
    const uint8_t* pattern = kTriangles[p.normal > 0];
    for (int e = 0; e < 6; ++e) indices[e] = V + pattern[e];
    indices += 6;
  }
}

// ---------------------------------------------------------------- mesh memory

// The arrays of quad meshes that were let go, kept for the next meshes of about their size.
// A model rebuilt after a hit then writes its new mesh into memory that is mapped and warm,
// instead of into fresh pages the kernel faults in and zeroes one by one (most of a large
// mesh's assembly time) while the old mesh's pages go back to it. A spare goes only to a mesh
// that fills at least half of it, so no mesh holds more than twice the room it uses, and the
// spares together are capped.
class SpareArrays {
 public:
  // Meshes may be let go during static destruction, so the spares are never destroyed.
  static SpareArrays& Get() {
    static SpareArrays* spares = new SpareArrays;
    return *spares;
  }

  // Gives `mesh` (empty) arrays sized for `quads` quads. Their elements are left unwritten
  // where they come from a spare; the caller writes every one.
  void Take(size_t quads, Engine::Mesh& mesh) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      size_t best = spares_.size();
      for (size_t k = 0; k < spares_.size(); ++k) {
        const Arrays& a = spares_[k];
        if (a.MinQuads() >= quads && a.MaxQuads() <= 2 * quads &&
            (best == spares_.size() || a.MaxQuads() < spares_[best].MaxQuads()))
          best = k;
      }
      if (best < spares_.size()) {
        Arrays& a = spares_[best];
        bytes_ -= a.Bytes();
        mesh.vertices.swap(a.vertices);
        mesh.normals.swap(a.normals);
        mesh.colors.swap(a.colors);
        mesh.uvs.swap(a.uvs);
        mesh.indices.swap(a.indices);
        spares_.erase(spares_.begin() + static_cast<std::ptrdiff_t>(best));
      }
    }
    // A spare keeps its old elements: shrinking writes nothing, growing within its room
    // writes only the new tail.
    mesh.vertices.resize(4 * quads);
    mesh.normals.resize(4 * quads);
    mesh.colors.resize(4 * quads);
    mesh.uvs.resize(4 * quads);
    mesh.indices.resize(6 * quads);
  }

  void Drop() {
    std::vector<Arrays> spares;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      spares.swap(spares_);
      bytes_ = 0;
    }
  }

  void Give(Engine::Mesh& mesh) {
    Arrays a;
    a.vertices.swap(mesh.vertices);
    a.normals.swap(mesh.normals);
    a.colors.swap(mesh.colors);
    a.uvs.swap(mesh.uvs);
    a.indices.swap(mesh.indices);
    const size_t bytes = a.Bytes();
    if (a.MinQuads() == 0 || bytes > kMaxBytes) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // The oldest spares make way.
    while (!spares_.empty() && (spares_.size() >= kMaxSpares || bytes_ + bytes > kMaxBytes)) {
      bytes_ -= spares_.front().Bytes();
      spares_.erase(spares_.begin());
    }
    bytes_ += bytes;
    spares_.push_back(std::move(a));
  }

 private:
  static constexpr size_t kMaxSpares = 8;
  static constexpr size_t kMaxBytes = size_t(48) << 20;

  struct Arrays {
    std::vector<Vector3> vertices, normals;
    std::vector<Color> colors;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;

    size_t MinQuads() const {
      return std::min({vertices.capacity() / 4, normals.capacity() / 4, colors.capacity() / 4, uvs.capacity() / 4,
                       indices.capacity() / 6});
    }
    size_t MaxQuads() const {
      return std::max({vertices.capacity() / 4, normals.capacity() / 4, colors.capacity() / 4, uvs.capacity() / 4,
                       indices.capacity() / 6});
    }
    size_t Bytes() const {
      return vertices.capacity() * sizeof(Vector3) + normals.capacity() * sizeof(Vector3) +
             colors.capacity() * sizeof(Color) + uvs.capacity() * sizeof(Vector2) +
             indices.capacity() * sizeof(uint32_t);
    }
  };

  std::mutex mutex_;
  std::vector<Arrays> spares_;
  size_t bytes_ = 0;
};

void ChooseIndexFormat(Engine::Mesh& mesh, bool use32BitInt) {
  mesh.indexFormat = use32BitInt ? Engine::IndexFormat::UInt32 : Engine::IndexFormat::UInt16;
  if (!use32BitInt && mesh.vertices.size() > 65535) {
    Engine::Log::Warningf("Voxel mesh has {} vertices, more than 16-bit indices reach; using 32-bit indices.",
                          mesh.vertices.size());
    mesh.indexFormat = Engine::IndexFormat::UInt32;
  }
}

}  // namespace

// ---------------------------------------------------------------- culling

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
  const Vector3Int s = chunk.Size;
  cells.Release();
  auto colours = std::make_shared<std::vector<Color>>();
  cells.palette = colours;
  // A grid whose size does not match its cells, or is over the cell limit (a caller's
  // mistake), meshes as empty: the buffers below are sized from the size. So does one too
  // long for a quad's 16-bit fields.
  const bool tooLong = s.x > PackedQuad::MaxSide || s.y > PackedQuad::MaxSide || s.z > PackedQuad::MaxSide;
  if (!chunk.Consistent() || tooLong) {
    if (tooLong) {
      Engine::Log::Errorf("Voxel grid of size {}x{}x{} is longer than {} cells along an axis; meshing it as empty.",
                          s.x, s.y, s.z, PackedQuad::MaxSide);
    } else {
      Engine::Log::Errorf("Voxel grid of size {}x{}x{} has {} cells; meshing it as empty.", s.x, s.y, s.z,
                          chunk.Blocks.size());
    }
    cells.alongX.Reset({0, 0, 0});
    cells.alongY.Reset({0, 0, 0});
    cells.alongZ.Reset({0, 0, 0});
    return;
  }
  ActiveBits& bits = cells.alongX;
  bits.Reset(s);
  const Voxel* blocks = chunk.Blocks.data();
  const size_t expected = chunk.Blocks.size();  // X·Y·Z, checked above
  const int W = bits.wordsPerRow;
  PaletteBuilder palette(*colours);
  cells.idBytes = 1;
  cells.colourIds = std::make_unique_for_overwrite<uint8_t[]>(std::max<size_t>(expected, 1));

  auto setBits = [&](int z) {
    for (int y = 0; y < s.y; ++y) {
      uint64_t* row = bits.Row(y, z);
      const Voxel* cell = blocks + static_cast<size_t>(s.x) * static_cast<size_t>(y + s.y * z);
      for (int k = 0; k < W; ++k) {
        uint64_t word = 0;
        const int n = std::min(64, s.x - 64 * k);
        for (int b = 0; b < n; ++b) word |= uint64_t(cell[64 * k + b].active) << b;
        row[k] = word;
      }
    }
  };
  // Each surface cell (set, and not enclosed on all six sides) of row (y, z), word k: f(i).
  // Needs the bits of slices z - 1 to z + 1.
  auto forSurface = [&](int y, int z, auto&& f) {
    const uint64_t* a = bits.Row(y, z);
    const uint64_t* ym = y > 0 ? bits.Row(y - 1, z) : nullptr;
    const uint64_t* yp = y + 1 < s.y ? bits.Row(y + 1, z) : nullptr;
    const uint64_t* zm = z > 0 ? bits.Row(y, z - 1) : nullptr;
    const uint64_t* zp = z + 1 < s.z ? bits.Row(y, z + 1) : nullptr;
    const size_t rowStart = static_cast<size_t>(s.x) * static_cast<size_t>(y + s.y * z);
    for (int k = 0; k < W; ++k) {
      const uint64_t w = a[k];
      if (!w) continue;
      const uint64_t left = (w << 1) | (k > 0 ? a[k - 1] >> 63 : 0);
      const uint64_t right = (w >> 1) | (k + 1 < W ? a[k + 1] << 63 : 0);
      const uint64_t enclosed = left & right & (ym ? ym[k] : 0) & (yp ? yp[k] : 0) & (zm ? zm[k] : 0) & (zp ? zp[k] : 0);
      for (uint64_t surface = w & ~enclosed; surface; surface &= surface - 1)
        f(rowStart + static_cast<size_t>(64 * k + __builtin_ctzll(surface)));
    }
  };
  // A palette outgrowing its index width: the indices written so far (those of the surface
  // cells before cell `end`, in row (yEnd, zEnd) or before it) move to the next width.
  auto widen = [&](int yEnd, int zEnd, size_t end) {
    const int bytes = cells.idBytes * 2;
    auto wider = std::make_unique_for_overwrite<uint8_t[]>(std::max<size_t>(expected, 1) * static_cast<size_t>(bytes));
    auto copy = [&](auto from, auto to) {
      using From = decltype(from);
      using To = decltype(to);
      const From* src = reinterpret_cast<const From*>(cells.colourIds.get());
      To* dst = reinterpret_cast<To*>(wider.get());
      for (int z = 0; z <= zEnd; ++z)
        for (int y = 0; y <= (z == zEnd ? yEnd : s.y - 1); ++y)
          forSurface(y, z, [&](size_t i) {
            if (i < end) dst[i] = src[i];
          });
    };
    if (bytes == 2) copy(uint8_t(), uint16_t());
    else copy(uint16_t(), uint32_t());
    cells.colourIds = std::move(wider);
    cells.idBytes = bytes;
  };
  auto surfaceIds = [&](int z) {
    for (int y = 0; y < s.y; ++y) {
      forSurface(y, z, [&](size_t i) {
        const uint32_t id = palette.IdOf(blocks[i].color);
        if (cells.idBytes == 1 && id > 0xFFu) [[unlikely]] widen(y, z, i);
        if (cells.idBytes == 2 && id > 0xFFFFu) [[unlikely]] widen(y, z, i);
        uint8_t* ids = cells.colourIds.get();
        if (cells.idBytes == 1) ids[i] = static_cast<uint8_t>(id);
        else if (cells.idBytes == 2) reinterpret_cast<uint16_t*>(ids)[i] = static_cast<uint16_t>(id);
        else reinterpret_cast<uint32_t*>(ids)[i] = id;
      });
    }
  };
  // Slice z's surface needs slice z + 1's bits: one slice behind, while slice z is still cached.
  for (int z = 0; z < s.z; ++z) {
    setBits(z);
    if (z > 0) surfaceIds(z - 1);
  }
  if (s.z > 0) surfaceIds(s.z - 1);
  BuildAlongY(bits, cells.alongY);
  BuildAlongZ(bits, cells.alongZ);
  GroupNearColours(*colours, cells);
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

// ---------------------------------------------------------------- meshing

GreedyMesher::Scratch& GreedyMesher::ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

void GreedyMesher::MeshPlane(const CellBuffer& cells, int d, int layer, Scratch& scratch, QuadRun& out) {
  const Vector3Int size = cells.size();
  if (size.x <= 0 || size.y <= 0 || size.z <= 0 || layer < -1 || layer >= size[d]) return;
  auto mesh = [&](auto id) {
    using Id = decltype(id);
    if (cells.chained) {
      MeshPlaneByFace<Id>(cells, d, layer, scratch, out);
    } else {
      const bool oneWord = size[(d + 1) % 3] <= 64, grouped = !cells.group.empty();
      const bool meshed = oneWord ? (grouped ? MeshPlaneBits<Id, true, true>(cells, d, layer, scratch, out)
                                             : MeshPlaneBits<Id, true, false>(cells, d, layer, scratch, out))
                                  : (grouped ? MeshPlaneBits<Id, false, true>(cells, d, layer, scratch, out)
                                             : MeshPlaneBits<Id, false, false>(cells, d, layer, scratch, out));
      if (!meshed) MeshPlaneByFace<Id>(cells, d, layer, scratch, out);
    }
  };
  if (cells.idBytes == 1) {
    mesh(uint8_t());
  } else if (cells.idBytes == 2) {
    mesh(uint16_t());
  } else {
    mesh(uint32_t());
  }
}

void GreedyMesher::MeshLayers(const CellBuffer& cells, int d, int first, int last, QuadList& quads) {
  Scratch& scratch = ThreadScratch();
  for (int layer = first; layer <= last; ++layer) {
    scratch.plane.clear();
    MeshPlane(cells, d, layer, scratch, scratch.plane);
    quads.Append(scratch.plane);
  }
}

// ---------------------------------------------------------------- mesh assembly

void GreedyMesher::AppendQuads(const PackedQuad* quads, size_t count, const Color* palette,
                               std::vector<Vector3>& vertices, std::vector<int>& triangles, std::vector<Vector2>& uvs,
                               std::vector<Color>& colors) {
  // Geometric growth: a plane at a time must not mean a reallocation per plane.
  auto room = [count](auto& list, size_t per) {
    if (list.capacity() < list.size() + per * count) list.reserve(std::max(list.size() + per * count, 2 * list.capacity()));
  };
  room(vertices, 4);
  room(triangles, 6);
  room(uvs, 4);
  room(colors, 4);
  AppendQuadArrays(quads, count, palette, vertices, triangles, uvs, colors, nullptr);
}

Engine::MeshPtr GreedyMesher::QuadsToMesh(const QuadList& quads, bool use32BitInt) {
  // Its arrays go back to the spares when the last holder lets it go.
  Engine::MeshPtr mesh(new Engine::Mesh, [](Engine::Mesh* m) {
    SpareArrays::Get().Give(*m);
    delete m;
  });
  const size_t n = static_cast<size_t>(quads.Size());
  const Color* palette = quads.palette ? quads.palette->data() : nullptr;
  if (n > 0 && palette) {
    SpareArrays::Get().Take(n, *mesh);
    Vector3 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
    size_t at = 0;
    // A quad's four vertices share its face's normal: no need to sum triangles.
    quads.ForEachRun([&](const PackedQuad* q, int64_t count) {
      WriteQuadArrays(q, static_cast<size_t>(count), palette, static_cast<uint32_t>(4 * at), mesh->vertices.data() + 4 * at,
                      mesh->normals.data() + 4 * at, mesh->colors.data() + 4 * at, mesh->uvs.data() + 4 * at,
                      mesh->indices.data() + 6 * at, lo, hi);
      at += static_cast<size_t>(count);
    });
    mesh->bounds = Engine::Bounds::FromMinMax(lo, hi);
  }
  ChooseIndexFormat(*mesh, use32BitInt);
  mesh->MarkChanged();
  return mesh;
}

void GreedyMesher::DropSpareMeshArrays() { SpareArrays::Get().Drop(); }

void GreedyMesher::FinishMesh(Engine::Mesh& mesh, bool use32BitInt) {
  ChooseIndexFormat(mesh, use32BitInt);
  mesh.RecalculateBounds();
  // Quads as AppendQuads lays them out share no vertices, so each vertex's normal is its face's:
  // the axis along which the quad is flat, signed by its winding. Anything else gets the
  // general sum over triangles.
  const size_t quads = mesh.vertices.size() / 4;
  const auto& v = mesh.vertices;
  const auto& t = mesh.indices;
  bool layout = mesh.vertices.size() % 4 == 0 && t.size() == 6 * quads;
  std::vector<uint8_t> axisAndSide;
  if (layout) {
    axisAndSide.resize(quads);
    for (size_t k = 0; k < quads && layout; ++k) {
      const uint32_t V = static_cast<uint32_t>(4 * k);
      const int side = t[6 * k + 1] == V + 1 ? 1 : 0;  // normal +1
      for (int e = 0; e < 6; ++e) layout = layout && t[6 * k + e] == V + kTriangles[side][e];
      int axis = -1;
      for (int a = 0; a < 3; ++a)
        if (v[V][a] == v[V + 3][a] && v[V][a] == v[V + 1][a] && v[V][a] == v[V + 2][a]) axis = a;
      layout = layout && axis >= 0;
      axisAndSide[k] = static_cast<uint8_t>(axis * 2 + side);
    }
  }
  if (!layout) {
    mesh.RecalculateNormals();
    return;
  }
  mesh.normals.clear();
  mesh.normals.reserve(mesh.vertices.size());
  for (const uint8_t q : axisAndSide) {
    const Vector3 n = FaceNormal(q >> 1, (q & 1) ? 1 : -1);
    for (int e = 0; e < 4; ++e) mesh.normals.push_back(n);
  }
  mesh.MarkChanged();
}

}  // namespace VoxelDestruction
