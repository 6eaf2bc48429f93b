// The voxel object's grid is read by the rebuild's worker job while hits change it on the
// main thread; changes go through the grid's guard, and nothing else can write it.
#include <gtest/gtest.h>

#include <set>
#include <type_traits>

#include "destruction/VoxelFixture.h"
#include "voxel/MeshBuilderSafe.h"

namespace VoxelTests {
namespace {

// `data` is a view: neither the grid nor a cell of it can be written through it.
using DataView = decltype((std::declval<VoxelObject&>().data));
static_assert(std::is_same_v<DataView, const VoxelDestruction::VoxelData&>);
static_assert(!std::is_assignable_v<decltype((std::declval<VoxelObject&>().data.Blocks[0].active)), bool>);

class GridGuard : public VoxelWorldTest {};

std::multiset<std::vector<float>> Faces(const Mesh& mesh) {
  std::multiset<std::vector<float>> out;
  for (size_t k = 0; k + 3 < mesh.vertices.size(); k += 4) {
    std::vector<float> f;
    for (size_t i = k; i < k + 4; ++i) f.insert(f.end(), {mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z});
    out.insert(f);
  }
  return out;
}

TEST_F(GridGuard, HitsInTheFrameARebuildStartsLandAndTheLastMeshShowsThem) {
  using VoxelDestruction::DestructionType;
  using VoxelDestruction::GenerationType;
  struct Case {
    DestructionType destruction;
    GenerationType generation;
    bool parallel;
  };
  const Case cases[] = {
      {DestructionType::PassiveVoxelRemoval, GenerationType::Safe, false},
      {DestructionType::PassiveVoxelRemoval, GenerationType::Normal, true},
      {DestructionType::PassiveVoxelRemoval, GenerationType::Fast, true},
      {DestructionType::FragmentationRemoval, GenerationType::Fast, false},
      {DestructionType::FragmentationRemoval, GenerationType::Normal, false},
  };
  const std::string path = WriteModel("cube12", {{{12, 12, 12}, Box({12, 12, 12})}});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "destruction " << static_cast<int>(c.destruction) << " generation "
                                    << static_cast<int>(c.generation) << " parallel " << c.parallel);
    VoxelObject* v = Spawn(path, [&](VoxelObject& o) {
      o.destructible = true;
      o.destructionType = c.destruction;
      o.generationType = c.generation;
      o.scheduleParallel = c.parallel;
    });
    const int before = v->GetVoxelCount();
    for (int round = 0; round < 4; ++round) {
      Settle(*v);
      // The rebuild's worker is reading the grid when the hit changes it.
      v->recalculationI = v->CreateVoxelMesh(v->meshFiler.Get(), false);
      v->AddDestruction(0.5f, CellPoint(*v, {round * 3, 0, 0}), Vector3(0, 0, 1));
    }
    Settle(*v);
    ASSERT_LT(v->GetVoxelCount(), before);
    VoxelDestruction::MeshBuilderSafe fresh;
    fresh.StartMeshDrawing(v->data, Engine::Allocator::Persistent);
    const MeshPtr expected = fresh.GetVoxelObject(true);
    ASSERT_TRUE(v->meshFiler->mesh);
    EXPECT_EQ(Faces(*v->meshFiler->mesh), Faces(*expected));
  }
}

}  // namespace
}  // namespace VoxelTests
