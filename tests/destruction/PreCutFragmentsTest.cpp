// Pre-cut fragments: read from their file or cut at load time, released, put back by a reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "destruction/FragmentCutter.h"
#include "destruction/FragmentFile.h"
#include "destruction/VoxelFixture.h"
#include "destruction/VoxelFragment.h"
#include "destruction/VoxelStruct.h"
#include "../../tools/content/DollParts.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "vox/VoxReader.h"
#include "voxel/VoxToVoxelData.h"

namespace VoxelTests {
namespace {

using VoxelDestruction::DestructionType;
using VoxelDestruction::FragmentFile;
using VoxelDestruction::VoxelFragment;

// The tests write a small model, sometimes with a cut file beside it, spawn a voxel object on it
// and compare its fragment slots, voxel count and fragment objects with the cut they expect. A cut
// reaches the object either from the text file or from the cutter, which draws on the shared
// random state, so the tests that compare cuts seed it first. Two tests call the cutter directly
// to pin down its radius and pass limit. The reset tests hit a model, step the world and then
// check what a reset brings back.
class PreCutFragments : public VoxelWorldTest {};

TEST_F(PreCutFragments, TheFileGivesOneSlotPerEntry) {
  const std::string path = WriteModel("row", {{{3, 2, 1}, Box({3, 2, 1})}});
  // Semicolons separate fragments and commas separate cell indices, so this text has three entries
  // with nothing in the middle one. The empty entry keeps its slot, which is why cell 5 ends up in
  // slot 2 and not in slot 1.
  assets.Write("models/row_0.txt", "0,1,2;;5");
  VoxelObject* v = Spawn(path, [](VoxelObject& o) { o.destructible = true; });
  ASSERT_EQ(v->fragmentsT.size(), 3u);
  EXPECT_FALSE(v->fragmentsT[1]);
  GameObject* f0 = v->fragmentsT[0].Get();
  GameObject* f2 = v->fragmentsT[2].Get();
  ASSERT_TRUE(f0 && f2);
  EXPECT_EQ(f0->name(), "Model Fragment 0");
  EXPECT_EQ(f2->name(), "Model Fragment 2");
  EXPECT_EQ(f0->parent(), v->fragmentParent.Get());
  EXPECT_EQ(v->fragmentParent->parent(), v->modelChild());
  EXPECT_FALSE(f0->activeSelf());
  EXPECT_EQ(f0->GetComponent<VoxelFragment>()->fragment, (std::vector<int>{0, 1, 2}));
  // A total mass of 10 is shared evenly over the 6 cells, so the three cells of this fragment
  // weigh 5.
  EXPECT_NEAR(f0->GetComponent<RigidBody>()->mass(), 10.0f / 6 * 3, 1e-5f);
  // The count covers fragments still held by the model: both objects are inactive in the scene,
  // yet they count, while the empty slot does not.
  EXPECT_EQ(v->GetTotalFragmentActive(), 2);
  EXPECT_EQ(v->GetVoxelCount(), 6) << "loading the cut leaves the model whole";
}

// Reads in binary so that cuts are compared byte for byte. A file that can't be opened gives an
// empty string, which makes the comparison fail instead of throwing.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes the object's slots in the cut file's own text form. An empty slot becomes an empty entry,
// so later fragments keep their numbers.
std::string CutOf(const VoxelObject& v) {
  FragmentFile::Fragments f;
  for (const auto& slot : v.fragmentsT) f.push_back(slot ? slot->GetComponent<VoxelFragment>()->fragment : std::vector<int>{});
  return FragmentFile::Format(f);
}

TEST_F(PreCutFragments, WithoutAFileTheModelIsCutAsVoxtoolCutsIt) {
  // A ball of radius 4 about the middle cell: (0, 4, 4) gives 16 and stays, (0, 3, 4) gives 17 and
  // is dropped. The grid therefore has inactive cells too, which no fragment may claim.
  const std::string path = WriteModel("ball", {{{9, 9, 9}, Box({9, 9, 9}, [](int x, int y, int z) {
                                                  return (x - 4) * (x - 4) + (y - 4) * (y - 4) + (z - 4) * (z - 4) <= 16;
                                                })}});
  LogCapture log;
  // Must come before the spawn, because the cut draws its random numbers while the object loads.
  // The tool is given the same seed further down.
  Random::InitState(42);
  VoxelObject* v = Spawn(path, [](VoxelObject& o) { o.destructible = true; });
  EXPECT_TRUE(log.Contains("No Fragment File found, consider precaulculating Fragments in the Editor"));
  ASSERT_GT(v->fragmentsT.size(), 4u);
  // Every cell of the model in exactly one fragment.
  std::vector<int> seen(v->data.Blocks.size(), 0);
  for (const auto& slot : v->fragmentsT) {
    ASSERT_TRUE(slot);
    for (int i : slot->GetComponent<VoxelFragment>()->fragment) ++seen[static_cast<size_t>(i)];
  }
  // A count of 2 would mean overlapping fragments, and 0 on an active cell a gap in the cut.
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], v->data.Blocks[i].active ? 1 : 0) << i;

  const auto tool = std::filesystem::path(ORVIK_BINARY_DIR) / "tools" / "voxtool";
  // The checks on the object's own cut have already run here, so a build without the tool loses
  // only the comparison with it.
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "voxtool not built";
  const auto out = assets.root() / "cut";
  const std::string cmd = tool.string() + " fragments " + (assets.root() / path).string() + " --seed 42 --out " +
                          out.string() + " > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(Slurp(out / "ball_0.txt"), CutOf(*v));
}

TEST_F(PreCutFragments, ShippedModelsCarryTheCutVoxtoolMakes) {
  const auto models = std::filesystem::path(ORVIK_ASSET_ROOT) / "models";
  // The wall is cut with the default radii, each doll part with the finer ones it is made with.
  std::vector<std::pair<std::string, glm::vec2>> names = {{"voxel_wall", {2, 5}}};
  for (const auto& e : std::filesystem::directory_iterator(models)) {
    const std::string stem = e.path().stem().string();
    if (e.path().extension() != ".vox" || !stem.starts_with("doll_")) continue;
    // The part name is what follows the last underscore, so a stem like doll_a_head looks up head.
    // The prefix test above guarantees that there is an underscore to find.
    const DollParts::Part* part = DollParts::Find(stem.substr(stem.rfind('_') + 1));
    ASSERT_NE(part, nullptr) << stem << " is no part the dolls are made of";
    names.push_back({stem, {part->fragMin, part->fragMax}});
  }
  // The wall is in the list from the start, so one name alone means that no doll part was found.
  ASSERT_GT(names.size(), 1u) << "the doll parts are shipped";
  for (const auto& [name, radii] : names) {
    const auto file = VoxReader::Read((models / (name + ".vox")).string(), false);
    // Seeding again for each model makes its cut independent of the models before it, whose order
    // the directory iterator does not fix.
    Random::InitState(0);
    FragmentFile::Fragments cut;
    ASSERT_TRUE(VoxelDestruction::FragmentCutter::Cut(
        VoxelDestruction::VoxToVoxelData::GenerateVoxelData(*file->Models()[0]), radii.x, radii.y, cut));
    EXPECT_EQ(Slurp(models / (name + "_0.txt")), FragmentFile::Format(cut))
        << "run: voxtool fragments assets/models/" << name << ".vox --min " << radii.x << " --max " << radii.y
        << " (the doll parts: content)";
  }
}

// With the radius fixed at a whole number, cells exactly that far from the seed (on an axis,
// and at (2, 2, 1) for 3) belong to the first fragment.
TEST(FragmentCut, CellsExactlyOnTheRadiusJoinTheFragment) {
  for (int r : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "radius " << r);
    // Indices run from 0 to r + 1, so each axis has a cell beyond the radius that must stay out of
    // the fragment.
    const int n = r + 2;
    VoxelDestruction::VoxelData grid({n, n, n}, std::vector<VoxelDestruction::Voxel>(static_cast<size_t>(n * n * n)));
    for (auto& cell : grid.Blocks) cell.active = true;
    // For radius 1 this gives 4 cells, the corner and its three axis neighbours; for radius 2 it
    // gives 11. With x innermost the indices come out in rising order, as the comparison with the
    // sorted fragment needs.
    std::vector<int> expected;
    for (int z = 0; z < n; ++z)
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
          if (x * x + y * y + z * z <= r * r) expected.push_back(grid.Index(x, y, z));
    std::vector<std::vector<int>> cut;
    ASSERT_TRUE(VoxelDestruction::FragmentCutter::Cut(grid, float(r), float(r), cut));
    ASSERT_FALSE(cut.empty());
    std::vector<int> first = cut[0];
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, expected) << "the seed is the corner cell";
  }
}

TEST_F(PreCutFragments, RunawayCuttingMakesNoFragments) {
  const std::string path = WriteModel("bad", {{{3, 3, 3}, Box({3, 3, 3})}});
  LogCapture log;
  VoxelObject* v = Spawn(path, [](VoxelObject& o) {
    o.destructible = true;
    // NaN compares false with every number, so no distance can be ordered against such a radius.
    // The configure step runs before the first frame, so the load already cuts with it.
    o.destructionPFS->fragSphereRadiusMin = std::nanf("");
    o.destructionPFS->fragSphereRadiusMax = std::nanf("");
  });
  EXPECT_TRUE(log.Contains("Calculating fragments caused Stackoverflow, make sure values are correct!"));
  EXPECT_TRUE(v->fragmentsT.empty());
  v->AddDestruction(1, CellPoint(*v, {1, 1, 1}), Vector3(0, 0, -1));
  Frames(4);
  EXPECT_EQ(v->GetVoxelCount(), 27) << "pre-cut hits release nothing";
}

// The cut gives up once it has run one pass per cell, whether or not that pass finished it.
TEST_F(PreCutFragments, ACutNeedingAPassPerCellCountsAsRunaway) {
  using VoxelDestruction::VoxelData;
  using VoxelDestruction::Voxel;
  // Here cut is the result expected from the cutter and fragments the number it should leave in
  // the output.
  struct Case {
    const char* name;
    Engine::Vector3Int size;
    std::vector<bool> set;
    float radius;
    bool cut;
    size_t fragments;
  } cases[] = {
      {"one cell", {1, 1, 1}, {true}, 0.5f, false, 0},
      {"two cells, one each", {2, 1, 1}, {true, true}, 0.5f, false, 0},
      {"two cells in one pass", {2, 1, 1}, {true, true}, 1.0f, true, 1},
      {"one set cell of two", {2, 1, 1}, {false, true}, 0.5f, true, 1},
  };
  // At radius 0.5 a pass takes only its seed, so two set cells need two passes, which reaches the
  // limit of two. At radius 1 the neighbour joins and one pass is enough. The last case also needs
  // one pass, and passes because the limit counts the empty cell as well.
  for (const Case& c : cases) {
    std::vector<Voxel> blocks;
    for (bool on : c.set) blocks.push_back(on ? Voxel(Engine::Color(1, 0, 0, 1), true) : Voxel::Empty());
    FragmentFile::Fragments out;
    EXPECT_EQ(VoxelDestruction::FragmentCutter::Cut(VoxelData(c.size, blocks), c.radius, c.radius, out), c.cut)
        << c.name;
    // A cut that gives up must leave the output empty, even when its passes had covered every
    // cell.
    EXPECT_EQ(out.size(), c.fragments) << c.name;
  }
}

TEST_F(PreCutFragments, ResetPutsReleasedFragmentsBack) {
  const std::string path = WriteModel("row2", {{{4, 2, 2}, Box({4, 2, 2})}});
  // Indices run along x, then y, then z, so these are the cells with x of 0 or 1 in all four rows:
  // 8 of the 16.
  assets.Write("models/row2_0.txt", "0,1,4,5,8,9,12,13");
  VoxelObject* v = Spawn(path, [](VoxelObject& o) {
    o.destructible = true;
    o.isResetable = true;
  });
  GameObject* frag = v->fragmentsT[0].Get();
  const Vector3 start = frag->transform().position();
  v->AddDestruction(0.36f, CellPoint(*v, {0, 0, 0}), Vector3(0, 0, -1));
  Frames(20);
  // Without a real release first, the checks after the reset would hold for a model that was never
  // touched.
  ASSERT_EQ(v->GetTotalFragmentActive(), 0);
  ASSERT_EQ(v->GetVoxelCount(), 8);
  ASSERT_GT(glm::distance(frag->transform().position(), start), 0.01f) << "it flew off";
  v->ResetModel(true);
  Frames(3);
  EXPECT_EQ(v->GetVoxelCount(), 16);
  // The pointer taken before the hit is used again, so the reset has to put the same object back
  // and not build a new one.
  EXPECT_EQ(frag->parent(), v->fragmentParent.Get());
  EXPECT_FALSE(frag->activeSelf());
  EXPECT_NEAR(glm::distance(frag->transform().position(), start), 0, 1e-5f);
  EXPECT_EQ(v->GetTotalFragmentActive(), 1);
}

TEST_F(PreCutFragments, ResetDeletesThePiecesItsHitsCut) {
  const std::string path = WriteModel("slab", {{{6, 6, 2}, Box({6, 6, 2})}});
  VoxelObject* v = Spawn(path, [](VoxelObject& o) {
    o.destructible = true;
    o.isResetable = true;
    o.destructionType = DestructionType::FragmentationRemoval;
    o.destructionGS->auto_load_fragment = false;
  });
  v->AddDestruction(0.5f, CellPoint(*v, {2, 2, 0}), Vector3(0, 0, -1));
  Frames(12);
  // The name is matched whole, so numbered fragments from a load-time cut, such as Model Fragment
  // 0, would not be picked up.
  const auto pieces = Named("Model Fragment");
  ASSERT_FALSE(pieces.empty());
  for (GameObject* p : pieces) {
    auto* s = p->GetComponent<VoxelDestruction::VoxelStruct>();
    ASSERT_NE(s, nullptr) << "kept so the reset can find it";
    EXPECT_EQ(s->voxOrigin.Get(), v);
  }
  v->ResetModel(true);
  Frames(3);
  // The pointers in the list are dead once the pieces are deleted, so the check counts by name.
  EXPECT_EQ(CountNamed("Model Fragment"), 0);
  EXPECT_EQ(v->GetVoxelCount(), 72);
}

}  // namespace
}  // namespace VoxelTests
