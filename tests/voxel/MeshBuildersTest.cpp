#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/jobs/JobSystem.h"
#include "voxel/FixedQuadBuffer.h"
#include "voxel/MeshBuilder.h"
#include "voxel/MeshBuilderParallel.h"
#include "voxel/MeshBuilderSafe.h"

using namespace VoxelDestruction;
using Engine::Color;
using Engine::Vector3;
using Engine::Vector3Int;

namespace {

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1};

VoxelData Grid(Vector3Int size, const std::function<std::optional<Color>(int, int, int)>& cell) {
  VoxelData d(size, std::vector<Voxel>(static_cast<size_t>(size.x * size.y * size.z)));
  for (int z = 0; z < size.z; ++z)
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x)
        if (auto c = cell(x, y, z)) {
          d.Blocks[static_cast<size_t>(d.Index(x, y, z))].color = *c;
          d.Blocks[static_cast<size_t>(d.Index(x, y, z))].active = true;
        }
  return d;
}

struct NamedGrid {
  std::string name;
  VoxelData grid;
};

std::vector<NamedGrid> Grids() {
  auto randomGrid = [&](Vector3Int s, int colours, std::vector<Color> palette = {kRed, kBlue, kGreen}) {
    std::mt19937 r(static_cast<unsigned>(s.x * 131 + colours));
    return Grid(s, [&](int, int, int) -> std::optional<Color> {
      if (r() % 2) return std::nullopt;
      return palette[r() % static_cast<unsigned>(colours)];
    });
  };
  // Colours closer than the merge tolerance: all within it of each other, and a chain whose
  // ends are not.
  const Color nearReds[3] = {kRed, kRed + Color(0, 3e-6f, 0, 0), kRed + Color(0, 6e-6f, 0, 0)};
  const Color chainBlues[3] = {kBlue, kBlue + Color(8e-6f, 0, 0, 0), kBlue + Color(16e-6f, 0, 0, 0)};
  auto checker = [](Vector3Int s) {
    return Grid(s, [](int x, int y, int z) -> std::optional<Color> {
      if ((x + y + z) % 2) return std::nullopt;
      return kRed;
    });
  };
  return {
      {"empty", Grid({3, 3, 3}, [](int, int, int) { return std::nullopt; })},
      {"single cell", Grid({1, 1, 1}, [](int, int, int) { return kRed; })},
      {"solid block", Grid({4, 4, 4}, [](int, int, int) { return kBlue; })},
      {"two colours", Grid({2, 1, 1}, [](int x, int, int) { return x ? kRed : kBlue; })},
      {"near colours", Grid({3, 1, 1}, [](int x, int, int) { return Color(0.5f + 1e-6f * x, 0.5f, 0.5f, 1); })},
      {"checkerboard", checker({5, 5, 5})},
      {"random", randomGrid({9, 7, 5}, 3)},
      {"random large", randomGrid({23, 17, 19}, 2)},
      {"thin slab checkerboard", checker({7, 5, 1})},
      {"thin line", Grid({5, 1, 1}, [](int x, int, int) -> std::optional<Color> {
         if (x % 2) return std::nullopt;
         return kGreen;
       })},
      // More colours than the cull's colour cache has slots, every cell in sight.
      {"a colour per cell", Grid({16, 8, 1}, [](int x, int y, int) {
         return Color(static_cast<float>(x) / 15, static_cast<float>(y) / 7, 0.5f, 1);
       })},
      {"hollow shell", Grid({6, 6, 6}, [](int x, int y, int z) -> std::optional<Color> {
         const bool inside = x > 0 && x < 5 && y > 0 && y < 5 && z > 0 && z < 5;
         if (inside) return std::nullopt;
         return z > 2 ? kRed : kBlue;
       })},
      // Boxes of a few cells, so that runs and quads cross the 64th cell on every axis.
      {"boxes wider than a word", Grid({70, 66, 67}, [](int x, int y, int z) -> std::optional<Color> {
         const unsigned h = static_cast<unsigned>((x / 6) * 73856093 ^ (y / 5) * 19349663 ^ (z / 7) * 83492791);
         if ((h >> 4) % 3 == 0) return std::nullopt;
         return (h >> 8) % 2 ? kRed : kBlue;
       })},
      {"random near colours", randomGrid({9, 8, 7}, 4, {nearReds[0], nearReds[1], nearReds[2], kGreen})},
      {"random chained colours", randomGrid({9, 8, 7}, 4, {chainBlues[0], chainBlues[1], chainBlues[2], kGreen})},
      {"chained colours", Grid({3, 1, 1}, [&](int x, int, int) { return chainBlues[x]; })},
  };
}

// A quad read back from the mesh: corners as the mesh stores them, normal and colour.
struct Quad {
  Vector3 bl, br, tl, tr;
  int normal;
  Color color;
  auto Key() const {
    return std::array<float, 17>{bl.x, bl.y, bl.z, br.x, br.y, br.z, tl.x, tl.y, tl.z,
                                 tr.x, tr.y, tr.z, float(normal), color.r, color.g, color.b, color.a};
  }
};

std::vector<Quad> QuadsOf(const Engine::Mesh& mesh) {
  std::vector<Quad> out;
  EXPECT_EQ(mesh.vertices.size() % 4, 0u);
  EXPECT_EQ(mesh.indices.size(), mesh.vertices.size() / 4 * 6);
  EXPECT_EQ(mesh.colors.size(), mesh.vertices.size());
  EXPECT_EQ(mesh.uvs.size(), mesh.vertices.size());
  EXPECT_EQ(mesh.normals.size(), mesh.vertices.size());
  for (size_t k = 0; k * 4 < mesh.vertices.size(); ++k) {
    const size_t V = 4 * k;
    Quad q{mesh.vertices[V], mesh.vertices[V + 1], mesh.vertices[V + 2], mesh.vertices[V + 3],
           2 - static_cast<int>(mesh.indices[6 * k + 1] - V), mesh.colors[V]};
    EXPECT_EQ(mesh.uvs[V + 1], Engine::Vector2(0, 1));
    EXPECT_EQ(mesh.uvs[V + 2], Engine::Vector2(1, 0));
    out.push_back(q);
  }
  return out;
}

std::multiset<std::array<float, 17>> KeySet(const std::vector<Quad>& quads) {
  std::multiset<std::array<float, 17>> s;
  for (const auto& q : quads) s.insert(q.Key());
  return s;
}

// The sweep as written, a full record per mask entry, cell by cell: what every builder's quads
// must equal as a set.
std::multiset<std::array<float, 17>> SweepQuads(const VoxelData& g) {
  std::vector<Quad> quads;
  const Vector3Int s = g.Size;
  auto cellAt = [&](const int x[3]) {
    TempBlock t{};
    const Voxel& v = g.Blocks[static_cast<size_t>(g.Index(x[0], x[1], x[2]))];
    if (v.active) {
      t.color = v.color;
      t.active = 1;
    }
    return t;
  };
  for (int d = 0; d < 3; ++d) {
    const int u = (d + 1) % 3, v = (d + 2) % 3;
    std::vector<TempBlock> mask(static_cast<size_t>(s[u] * s[v]));
    int x[3] = {0, 0, 0};
    for (x[d] = -1; x[d] < s[d];) {
      size_t n = 0;
      for (x[v] = 0; x[v] < s[v]; ++x[v])
        for (x[u] = 0; x[u] < s[u]; ++x[u]) {
          int next[3] = {x[0], x[1], x[2]};
          ++next[d];
          const TempBlock current = x[d] >= 0 ? cellAt(x) : TempBlock{};
          const TempBlock compare = x[d] < s[d] - 1 ? cellAt(next) : TempBlock{};
          TempBlock e{};
          if (current.active != compare.active) {
            e.color = current.active ? current.color : compare.color;
            e.normal = current.active ? -1 : 1;
          }
          mask[n++] = e;
        }
      ++x[d];
      n = 0;
      for (int j = 0; j < s[v]; ++j)
        for (int i = 0; i < s[u];) {
          const TempBlock e = mask[n];
          if (e.normal == 0) {
            ++i;
            ++n;
            continue;
          }
          int w = 1, h = 1;
          while (i + w < s[u] && mask[n + w].Equals(e)) ++w;
          for (; j + h < s[v]; ++h) {
            bool ok = true;
            for (int k = 0; k < w && ok; ++k) ok = mask[n + k + h * s[u]].active != 1 && mask[n + k + h * s[u]].Equals(e);
            if (!ok) break;
          }
          x[u] = i;
          x[v] = j;
          const Vector3 bl(x[0] - 0.5f, x[1] - 0.5f, x[2] - 0.5f);
          Vector3 du(0), dv(0);
          du[u] = static_cast<float>(w);
          dv[v] = static_cast<float>(h);
          const MeshQuad q(bl, bl + du, bl + du + dv, bl + dv, e);
          quads.push_back({q.bottomLeft, q.bottomRight, q.topLeft, q.topRight, q.mask.normal, q.mask.color});
          for (int l = 0; l < h; ++l)
            for (int k = 0; k < w; ++k) mask[n + k + l * s[u]] = TempBlock{};
          i += w;
          n += w;
        }
    }
  }
  return KeySet(quads);
}

bool Active(const VoxelData& g, int x, int y, int z) {
  if (x < 0 || y < 0 || z < 0 || x >= g.Size.x || y >= g.Size.y || z >= g.Size.z) return false;
  return g.Blocks[static_cast<size_t>(g.Index(x, y, z))].active;
}

// Checks, independently of the mesher, that the quads cover every visible face exactly once,
// in the colour of the cell the face belongs to, and that every triangle faces out of it.
void ExpectCoversVisibleFacesFacingOut(const VoxelData& g, const Engine::Mesh& mesh) {
  const auto quads = QuadsOf(mesh);
  std::map<std::array<int, 5>, int> covered;  // (axis, side, x, y, z) of the set cell
  for (size_t k = 0; k < quads.size(); ++k) {
    const Quad& q = quads[k];
    int d = -1;
    for (int a = 0; a < 3; ++a)
      if (q.bl[a] == q.tr[a]) d = a;
    ASSERT_GE(d, 0);
    const int u = (d + 1) % 3, v = (d + 2) % 3;
    EXPECT_EQ(q.br[u], q.bl[u]);
    EXPECT_EQ(q.tl[v], q.bl[v]);
    const int side = q.normal == -1 ? +1 : -1;  // direction the face looks
    ASSERT_TRUE(q.normal == 1 || q.normal == -1);
    const int layer = static_cast<int>(std::lround(q.bl[d] - 0.5f * side));
    for (int a = static_cast<int>(std::lround(q.bl[u] + 0.5f)); a < std::lround(q.tr[u] + 0.5f); ++a)
      for (int b = static_cast<int>(std::lround(q.bl[v] + 0.5f)); b < std::lround(q.tr[v] + 0.5f); ++b) {
        int c[3];
        c[d] = layer;
        c[u] = a;
        c[v] = b;
        ASSERT_TRUE(Active(g, c[0], c[1], c[2])) << "face on an empty cell";
        int n[3] = {c[0], c[1], c[2]};
        n[d] += side;
        ASSERT_FALSE(Active(g, n[0], n[1], n[2])) << "face between two set cells";
        const Color diff = g.Blocks[static_cast<size_t>(g.Index(c[0], c[1], c[2]))].color - q.color;
        EXPECT_LT(glm::dot(diff, diff), TempBlock::ColorTolerance);
        covered[{d, side, c[0], c[1], c[2]}]++;
      }
    for (int t = 0; t < 2; ++t) {
      const size_t i = 6 * k + 3 * static_cast<size_t>(t);
      const Vector3 a = mesh.vertices[mesh.indices[i]], b = mesh.vertices[mesh.indices[i + 1]],
                    c = mesh.vertices[mesh.indices[i + 2]];
      const Vector3 n = glm::cross(b - a, c - a);
      Vector3 out(0);
      out[d] = static_cast<float>(side);
      EXPECT_GT(glm::dot(n, out), 0.0f) << "triangle faces into its cell";
      EXPECT_NEAR(glm::length(n), std::abs(glm::dot(n, out)), 1e-4f);
    }
    EXPECT_NEAR(glm::dot(mesh.normals[4 * k], Vector3(d == 0 ? side : 0, d == 1 ? side : 0, d == 2 ? side : 0)), 1,
                1e-5f);
  }
  int visible = 0;
  for (int z = 0; z < g.Size.z; ++z)
    for (int y = 0; y < g.Size.y; ++y)
      for (int x = 0; x < g.Size.x; ++x) {
        if (!Active(g, x, y, z)) continue;
        for (int d = 0; d < 3; ++d)
          for (int side : {-1, 1}) {
            int n[3] = {x, y, z};
            n[d] += side;
            if (Active(g, n[0], n[1], n[2])) continue;
            ++visible;
            auto it = covered.find({d, side, x, y, z});
            EXPECT_TRUE(it != covered.end() && it->second == 1) << "face " << d << side << " of " << x << y << z;
          }
      }
  EXPECT_EQ(static_cast<int>(covered.size()), visible);
}

struct BuildResult {
  Engine::MeshPtr mesh;
  int64_t quadCount;
};

BuildResult Safe(const VoxelData& g, bool use32 = true) {
  MeshBuilderSafe b;
  b.StartMeshDrawing(g, Engine::Allocator::Persistent);
  auto mesh = b.GetVoxelObject(use32);
  BuildResult r{mesh, b.QuadCount()};
  b.Dispose();
  return r;
}
template <typename Builder>
BuildResult Fixed(const VoxelData& g, bool parallel, bool use32 = true) {
  Builder b;
  const int cells = g.Size.x * g.Size.y * g.Size.z;
  b.StartMeshDrawing(g, glm::ivec4(12 * cells, 0, 0, 0), Engine::Allocator::Persistent, parallel);
  auto mesh = b.GetVoxelObject(use32);
  BuildResult r{mesh, b.QuadCount()};
  b.Dispose();
  EXPECT_TRUE(b.finished());
  return r;
}

class MeshBuilders : public ::testing::Test {
 protected:
  void TearDown() override { Engine::JobSystem::Get().SetWorkerCount(saved_); }
  int saved_ = Engine::JobSystem::Get().WorkerCount();
};

}  // namespace

// The builders may order quads differently (by plane, colour and normal, and by worker), so
// quads are compared as sets.
TEST_F(MeshBuilders, AllBuildersGiveTheSweepsQuadsCoveringEveryVisibleFace) {
  Engine::LogCapture log;
  for (const auto& [name, grid] : Grids()) {
    SCOPED_TRACE(name);
    const BuildResult safe = Safe(grid);
    ASSERT_TRUE(safe.mesh);
    ExpectCoversVisibleFacesFacingOut(grid, *safe.mesh);
    const auto expected = SweepQuads(grid);
    EXPECT_EQ(KeySet(QuadsOf(*safe.mesh)), expected);
    EXPECT_EQ(static_cast<int64_t>(expected.size()), safe.quadCount);
    for (int workers : {1, 4}) {
      Engine::JobSystem::Get().SetWorkerCount(workers);
      for (bool parallel : {false, true}) {
        SCOPED_TRACE(testing::Message() << workers << " workers, parallel " << parallel);
        for (const BuildResult& r : {Fixed<MeshBuilder>(grid, parallel), Fixed<MeshBuilderParallel>(grid, parallel)}) {
          ASSERT_TRUE(r.mesh);
          EXPECT_EQ(KeySet(QuadsOf(*r.mesh)), expected);
          EXPECT_EQ(r.quadCount, safe.quadCount);
        }
      }
    }
  }
  EXPECT_EQ(log.CountLevel(Engine::LogLevel::Warning), 0) << "no buffer overflowed";
}

TEST_F(MeshBuilders, RunInOrderOnOneWorkerEveryBuilderGivesTheSameMeshInTheSameOrder) {
  // Work cut per axis, per plane or not at all visits the planes in one order when nothing
  // runs beside it, so the arrays match entry for entry, not only as a set of quads.
  Engine::JobSystem::Get().SetWorkerCount(1);
  for (const auto& [name, grid] : Grids()) {
    SCOPED_TRACE(name);
    const Engine::MeshPtr safe = Safe(grid).mesh;
    ASSERT_TRUE(safe);
    for (const BuildResult& r : {Fixed<MeshBuilder>(grid, false), Fixed<MeshBuilderParallel>(grid, false)}) {
      ASSERT_TRUE(r.mesh);
      EXPECT_EQ(r.mesh->vertices, safe->vertices);
      EXPECT_EQ(r.mesh->indices, safe->indices);
      EXPECT_EQ(r.mesh->colors, safe->colors);
    }
  }
}

TEST_F(MeshBuilders, GreedyMergingCounts) {
  const std::map<std::string, int> expected = {
      {"empty", 0}, {"single cell", 6}, {"solid block", 6}, {"two colours", 10}, {"near colours", 6},
      {"thin slab checkerboard", 6 * 18}, {"thin line", 18},
      // a, b, c in a row, a and c too far apart to merge: the faces along the row give two
      // quads each (a with b, then c), the end faces one each.
      {"chained colours", 10},
  };
  for (const auto& [name, grid] : Grids()) {
    auto it = expected.find(name);
    if (it == expected.end()) continue;
    SCOPED_TRACE(name);
    const BuildResult r = Safe(grid);
    ASSERT_TRUE(r.mesh);
    EXPECT_EQ(r.quadCount, it->second);
    if (name == "empty") {
      EXPECT_TRUE(r.mesh->vertices.empty());
    }
    if (name == "solid block") {
      for (const Quad& q : QuadsOf(*r.mesh)) EXPECT_EQ(glm::length(q.tr - q.bl), std::sqrt(32.0f));
    }
    if (name == "single cell") {
      for (const Quad& q : QuadsOf(*r.mesh)) EXPECT_EQ(glm::length(q.tr - q.bl), std::sqrt(2.0f));
      EXPECT_EQ(r.mesh->bounds.min(), Vector3(-0.5f));
      EXPECT_EQ(r.mesh->bounds.max(), Vector3(0.5f));
    }
  }
}

TEST_F(MeshBuilders, IndexFormatFollowsTheRequestAndTheVertexCount) {
  const VoxelData small = Grids()[2].grid;
  EXPECT_EQ(Safe(small, false).mesh->indexFormat, Engine::IndexFormat::UInt16);
  EXPECT_EQ(Fixed<MeshBuilder>(small, true, true).mesh->indexFormat, Engine::IndexFormat::UInt32);
  // 24³ checkerboard: 6912 lone cells, 41472 quads, 165888 vertices.
  const VoxelData big = Grid({24, 24, 24}, [](int x, int y, int z) -> std::optional<Color> {
    if ((x + y + z) % 2) return std::nullopt;
    return kRed;
  });
  Engine::LogCapture log;
  const BuildResult r = Fixed<MeshBuilderParallel>(big, true, false);
  EXPECT_EQ(r.quadCount, 41472);
  EXPECT_EQ(r.mesh->indexFormat, Engine::IndexFormat::UInt32);
  EXPECT_TRUE(log.Contains(
      "Voxel mesh has 165888 vertices, more than 16-bit indices reach; using 32-bit indices."));
}

TEST_F(MeshBuilders, AGridThatIsNotWhatItsSizeSaysMeshesAsEmpty) {
  // Sizes whose cell count wraps to 0 in 64 bits (2^64, 2^75) must not size any buffer.
  const std::vector<VoxelData> grids = {
      VoxelData({1 << 25, 1 << 25, 1 << 14}, {}),
      VoxelData({1 << 25, 1 << 25, 1 << 25}, {}),
      VoxelData({-3, 2, 2}, {}),
      VoxelData({4, 4, 4}, std::vector<Voxel>(8, Voxel(Engine::Color(255), true))),
  };
  for (const VoxelData& g : grids) {
    SCOPED_TRACE(testing::Message() << g.Size.x << "x" << g.Size.y << "x" << g.Size.z);
    Engine::LogCapture log;
    std::vector<Engine::MeshPtr> meshes;
    meshes.push_back(Safe(g).mesh);
    for (bool parallel : {false, true}) {
      MeshBuilder normal;
      normal.StartMeshDrawing(g, glm::ivec4(0), Engine::Allocator::Persistent, parallel);
      meshes.push_back(normal.GetVoxelObject(true));
      MeshBuilderParallel fast;
      fast.StartMeshDrawing(g, glm::ivec4(0), Engine::Allocator::Persistent, parallel);
      meshes.push_back(fast.GetVoxelObject(true));
    }
    for (const auto& m : meshes) {
      ASSERT_NE(m, nullptr);
      EXPECT_TRUE(m->vertices.empty());
    }
    EXPECT_EQ(log.CountLevel(Engine::LogLevel::Error), 5);
  }
}

TEST_F(MeshBuilders, SafeBuilderLogsAFailedMeshAndReturnsNone) {
  MeshBuilderSafe b;
  b.StartMeshDrawing(Grids()[1].grid, Engine::Allocator::TempJob);
  b.handle.Complete();
  b.greedyJob.triangles.push_back(1000);  // an index past the vertices
  b.greedyJob.triangles.push_back(0);
  b.greedyJob.triangles.push_back(0);
  Engine::LogCapture log;
  EXPECT_EQ(b.GetVoxelObject(false), nullptr);
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].level, Engine::LogLevel::Error);
  EXPECT_TRUE(log.Entries()[0].text.starts_with("ERROR BUILDING MESH! \ntriangle index 1000 outside 24 vertices"));
  EXPECT_TRUE(b.greedyJob.vertices.empty());
  b.Dispose();
  b.Dispose();
}

TEST_F(MeshBuilders, BuilderDroppedWhileItsJobRunsWaitsForIt) {
  const VoxelData g = Grids()[7].grid;
  for (int i = 0; i < 20; ++i) {
    MeshBuilderParallel p;
    p.StartMeshDrawing(g, glm::ivec4(0), Engine::Allocator::Persistent, true);
    MeshBuilderSafe s;
    s.StartMeshDrawing(g, Engine::Allocator::Persistent);
    // Restarting a builder before collecting it waits for the first job too.
    s.StartMeshDrawing(g, Engine::Allocator::Persistent);
  }
  MeshBuilder unused;
  EXPECT_TRUE(unused.IsCompleted());
}

TEST_F(MeshBuilders, AFullQuadBufferFallsBackToMeshingWithoutIt) {
  // The builders size their buffer so this cannot happen; the fallback still has to be right.
  const VoxelData grid = Grids()[8].grid;  // thin slab checkerboard
  VoxelRenderJob job;
  FixedQuadBuffer::Prepare(job, grid);
  job.quads.SetLimit(5);
  for (int d = 0; d < 3; ++d) job.Execute(d);
  EXPECT_GT(job.quads.Claimed(), 5);
  Engine::LogCapture log;
  FixedQuadBuffer::RepairOverflow(job);
  EXPECT_EQ(log.CountLevel(Engine::LogLevel::Warning), 1);
  auto mesh = FixedQuadBuffer::BuildMesh(job, true);
  EXPECT_EQ(KeySet(QuadsOf(*mesh)), KeySet(QuadsOf(*Safe(grid).mesh)));
}

TEST_F(MeshBuilders, QuadListKeepsEveryConcurrentAppendOnceInAboutTwiceItsSize) {
  Engine::JobSystem::Get().SetWorkerCount(4);
  QuadList list;
  // Runs of 1 to 37 quads from 2000 items on 4 workers: about 38,000 quads over 8 chunks.
  const int items = 2000;
  Engine::JobSystem::Get()
      .ScheduleParallelFor("append", items, 1,
                           [&list](int k) {
                             std::vector<PackedQuad> run(static_cast<size_t>(k % 37 + 1));
                             for (size_t i = 0; i < run.size(); ++i)
                               run[i] = {static_cast<uint16_t>(i), 0, 1, 1, 0, 0, -1, static_cast<uint32_t>(k)};
                             list.Append(run.data(), static_cast<int64_t>(run.size()));
                           })
      .Complete();
  std::vector<std::vector<int>> seen(items);
  list.ForEachRun([&](const PackedQuad* q, int64_t n) {
    for (int64_t k = 0; k < n; ++k) seen[q[k].colour].push_back(q[k].i);
  });
  int64_t total = 0;
  for (int k = 0; k < items; ++k) {
    std::sort(seen[k].begin(), seen[k].end());
    std::vector<int> expected(static_cast<size_t>(k % 37 + 1));
    std::iota(expected.begin(), expected.end(), 0);
    ASSERT_EQ(seen[k], expected) << "item " << k;
    total += k % 37 + 1;
  }
  EXPECT_EQ(list.Size(), total);
  const size_t first = sizeof(PackedQuad) << QuadList::FirstBits;
  EXPECT_LE(list.ReservedBytes(), 2 * sizeof(PackedQuad) * static_cast<size_t>(total) + first);
}

TEST_F(MeshBuilders, QuadMemoryFollowsTheQuadsNotTheGrid) {
  // A solid 64³ block: six quads where 798,720 faces could be.
  const VoxelData solid = Grid({64, 64, 64}, [](int, int, int) { return kBlue; });
  MeshBuilderParallel b;
  b.StartMeshDrawing(solid, glm::ivec4(12 * 64 * 64 * 64, 0, 0, 0), Engine::Allocator::Persistent, true);
  const auto mesh = b.GetVoxelObject(true);
  EXPECT_EQ(b.QuadCount(), 6);
  EXPECT_LE(b.greedyJob.quads.ReservedBytes(), sizeof(PackedQuad) << QuadList::FirstBits);
}

TEST_F(MeshBuilders, PaletteIndicesWidenPastOneAndTwoBytes) {
  // Slabs of cells in distinct colours, in scan order: the 257th and the 65,537th colour first
  // appear part way through a row.
  for (const Vector3Int size : {Vector3Int(17, 16, 1), Vector3Int(257, 256, 1)}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    const VoxelData grid = Grid(size, [&](int x, int y, int) {
      const int i = x + size.x * y;
      return Color(static_cast<float>(i % 1000) * 1e-3f, static_cast<float>(i / 1000) * 1e-3f, 0.25f, 1);
    });
    const auto expected = SweepQuads(grid);
    EXPECT_EQ(KeySet(QuadsOf(*Safe(grid).mesh)), expected);
    EXPECT_EQ(KeySet(QuadsOf(*Fixed<MeshBuilderParallel>(grid, true).mesh)), expected);
  }
}

TEST_F(MeshBuilders, AMeshWrittenIntoALetGoMeshsArraysMatchesOneInFreshArrays) {
  // A checkerboard gives each set cell six quads of its own: 8·8·8 gives 1,536, 8·8·6 gives
  // 1,152, which fits the larger mesh's arrays and fills more than half of them. The larger
  // mesh's arrays hold other vertices and colours, which must all be written over.
  auto checker = [](Vector3Int size, Color c) {
    return Grid(size, [c](int x, int y, int z) -> std::optional<Color> {
      if ((x + y + z) % 2) return std::nullopt;
      return c;
    });
  };
  const VoxelData small = checker({8, 8, 6}, kRed), large = checker({8, 8, 8}, kBlue);
  GreedyMesher::DropSpareMeshArrays();
  const Engine::MeshPtr fresh = Fixed<MeshBuilderParallel>(small, true).mesh;
  Engine::MeshPtr big = Fixed<MeshBuilderParallel>(large, true).mesh;
  ASSERT_TRUE(fresh && big);
  ASSERT_EQ(big->vertices.size(), 4u * 1536u);
  const void* bigVertices = big->vertices.data();
  big.reset();
  Engine::MeshPtr reused = Fixed<MeshBuilderParallel>(small, true).mesh;
  ASSERT_TRUE(reused);
  EXPECT_EQ(static_cast<const void*>(reused->vertices.data()), bigVertices) << "the let-go arrays were not reused";
  EXPECT_EQ(reused->vertices, fresh->vertices);
  EXPECT_EQ(reused->normals, fresh->normals);
  EXPECT_EQ(reused->colors, fresh->colors);
  EXPECT_EQ(reused->uvs, fresh->uvs);
  EXPECT_EQ(reused->indices, fresh->indices);
  EXPECT_EQ(reused->bounds.min(), fresh->bounds.min());
  EXPECT_EQ(reused->bounds.max(), fresh->bounds.max());
  // No more than twice the room it needs.
  EXPECT_LE(reused->vertices.capacity(), 2 * reused->vertices.size());
  EXPECT_LE(reused->indices.capacity(), 2 * reused->indices.size());

  // A mesh needing less than half of a let-go mesh's room gets arrays of its own.
  reused.reset();
  const Engine::MeshPtr tiny = Fixed<MeshBuilderParallel>(checker({2, 2, 2}, kGreen), true).mesh;
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->vertices.size(), 4u * 24u);
  EXPECT_LE(tiny->vertices.capacity(), 2 * tiny->vertices.size());
  GreedyMesher::DropSpareMeshArrays();
}
