// The voxel object's life: building from a file, the first mesh, pivot, reset, counters.
#include <gtest/gtest.h>

#include <fstream>

#include "destruction/VoxelFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "vox/VoxFiles.h"

namespace VoxelTests {
namespace {

// The tests write small model files, let a voxel object build itself from them over a few world
// steps, and check its grid, mesh, collider, child placement and log output. The usual path is the
// fixture's spawn, which configures the object before its first frame and returns three frames
// later; the test of the first mesh creates its object by hand to watch single frames. Hits change
// the grid, and later frames bring the mesh up to date. A reset puts back a stored grid, and
// losing the last voxel ends the model.
class VoxelObjectLife : public VoxelWorldTest {};

TEST_F(VoxelObjectLife, AFileWithThreeModelsGivesTwoSiblingObjects) {
  // The three boxes hold 8, 3 and 4 cells, so the voxel count alone tells which model an object
  // received.
  const std::string path = WriteModel("three", {{{2, 2, 2}, Box({2, 2, 2})}, {{3, 1, 1}, Box({3, 1, 1})},
                                                {{1, 1, 4}, Box({1, 1, 4})}});
  // The scale is set only on the spawned object; the loop below checks that the siblings made from
  // it carry the same scale.
  VoxelObject* first = Spawn(path, [](VoxelObject& v) { v.objectScale = 0.5f; });
  GameObject* holder = first->gameObject()->parent();
  ASSERT_EQ(holder->children().size(), 3u);
  const char* names[] = {"Model", "Model 2", "Model 3"};
  const int counts[] = {8, 3, 4};
  for (int i = 0; i < 3; ++i) {
    GameObject* o = holder->children()[static_cast<size_t>(i)].get();
    EXPECT_EQ(o->name(), names[i]);
    auto* v = o->GetComponent<VoxelObject>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetVoxelCount(), counts[i]);
    EXPECT_EQ(o->transform().localScale(), Vector3(0.5f));
    // Model children are numbered from 0 while sibling objects are numbered from 2, so Model 2
    // holds VoxelModel 1.
    ASSERT_NE(o->Find("VoxelModel " + std::to_string(i)), nullptr);
    ASSERT_TRUE(v->meshFiler);
    EXPECT_TRUE(v->meshFiler->mesh && !v->meshFiler->mesh->vertices.empty()) << names[i];
  }
  // Compares the pointers: a setting changed through one object is seen by its siblings as well.
  EXPECT_EQ(holder->children()[1]->GetComponent<VoxelObject>()->destructionGS, first->destructionGS)
      << "the settings records are shared";
}

TEST_F(VoxelObjectLife, MissingFilesAndModelsBuildNothing) {
  const std::string path = WriteModel("one", {{{2, 2, 2}, Box({2, 2, 2})}});
  {
    // The inner scope ends this capture before the next one starts, so the two cases don't see
    // each other's messages.
    LogCapture log;
    VoxelObject* v = Spawn(path, [](VoxelObject& o) {
      o.buildEntire = false;
      // The file holds a single model, so index 5 is out of range. That builds nothing and logs
      // nothing, unlike the missing file below.
      o.buildModel = 5;
    });
    EXPECT_TRUE(v->gameObject()->children().empty());
    EXPECT_TRUE(log.Entries().empty());
  }
  LogCapture log;
  VoxelObject* v = Spawn("models/none.vox");
  EXPECT_TRUE(log.Contains("File with path models/none.vox not found! \n Checked path: models/none.vox"));
  EXPECT_EQ(v->GetVoxelCount(), 0);
  EXPECT_FALSE(v->Exists());
}

TEST_F(VoxelObjectLife, AModelTooLargeForAGridIsRefusedAndTheGameGoesOn) {
  // 2^25 cells a side: the cell count wraps to 0 in 64 bits.
  const int big = 1 << 25;
  // The file only declares the huge size and stores one voxel, so the refusal has to come from the
  // declared size. A cell count wrapped to 0 would slip under a plain limit check.
  const auto bytes = VoxFiles::File({VoxFiles::Size(big, big, big), VoxFiles::Xyzi({{0, 0, 0, 1}}), VoxFiles::Rgba()});
  std::filesystem::create_directories(assets.root() / "models");
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // spawn reads them.
  std::ofstream(assets.root() / "models/huge.vox", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  LogCapture log;
  VoxelObject* v = Spawn("models/huge.vox");
  EXPECT_TRUE(log.Contains("Voxel object 'Model': Model size 33554432x33554432x33554432 is over the 33554432 cell limit."));
  EXPECT_EQ(v->GetVoxelCount(), 0);
  // A refused model must not leave a rebuild pending; the extra frames then run the object's
  // updates without a grid.
  EXPECT_FALSE(v->recalculating());
  Frames(2);
}

// The asset loader tells a missing file from a bad one, and only hands on a file that reads.
TEST_F(VoxelObjectLife, TheAssetLoaderReportsMissingAndUnreadableFiles) {
  const std::string good = WriteModel("good", {{{2, 2, 2}, Box({2, 2, 2})}});
  // The text starts with the format's four-byte marker, VOX and a space, but no valid chunks
  // follow. It therefore fails while being parsed, not while being found.
  assets.Write("models/bad.vox", "VOX not really");
  VoxelObject* v = Spawn(good);
  struct Case {
    std::string path, error;
    bool handedOn;
  } cases[] = {
      {good, "", true},
      {"models/none.vox", "Vox file not found!", false},
      {"models/bad.vox", "Voxel object 'Model': ", false},
  };
  for (const Case& c : cases) {
    LogCapture log;
    bool handedOn = false;
    // The flag stays false both when the callback is never run and when it receives null. The
    // callback refers to locals of this loop pass, so the routine has to finish within the two
    // frames stepped next.
    v->StartRoutine(v->LoadAsset(c.path, [&](VoxReader::VoxFilePtr f) { handedOn = f != nullptr; }));
    Frames(2);
    EXPECT_EQ(handedOn, c.handedOn) << c.path;
    // A failed load reports exactly one error, and a good one reports none.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), c.error.empty() ? 0 : 1) << c.path;
    if (!c.error.empty()) {
      EXPECT_TRUE(log.ContainsSubstring(c.error)) << c.path;
    }
    EXPECT_FALSE(log.ContainsSubstring("Error loading web request")) << c.path << ": the request itself worked";
  }
}

TEST_F(VoxelObjectLife, TheFirstMeshIsInPlaceOneFrameAfterStart) {
  const std::string path = WriteModel("cube", {{{8, 8, 8}, Box({8, 8, 8})}});
  // Built by hand because the fixture's spawn already steps three frames, which would hide when
  // the mesh arrives.
  GameObject* o = GameObject::Create("Model", GameObject::Create("Holder"));
  auto* v = o->AddComponent<VoxelObject>();
  v->path = path;
  Frames(1);  // Start: the job is scheduled
  ASSERT_TRUE(v->meshFiler);
  Frames(1);  // loadingTime 1: polled once, then collected whatever its state
  ASSERT_TRUE(v->meshFiler->mesh);
  // Each of the six sides is merged into one quad with its own four corners, giving 24 vertices; a
  // quad per cell face would give far more.
  EXPECT_EQ(v->meshFiler->mesh->vertices.size(), 24u);
  auto* collider = v->modelChild()->GetComponent<MeshCollider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_EQ(collider->sharedMesh(), v->meshFiler->mesh);
  EXPECT_EQ(v->rebuildCount(), 1);
}

TEST_F(VoxelObjectLife, PivotPlacesTheModelChild) {
  const std::string path = WriteModel("bar", {{{4, 2, 6}, Box({4, 2, 6})}});
  VoxelObject* standard = Spawn(path);
  EXPECT_EQ(standard->modelChild()->transform().localPosition(), Vector3(-0.5f, 0.5f, 0.5f));
  VoxelObject* min = Spawn(path, [](VoxelObject& v) { v.pivotType = VoxelDestruction::PivotType::Min; });
  // Moved after the model was built, so the check also shows that the child follows its object.
  min->gameObject()->transform().SetPosition(Vector3(3, 1, 2));
  auto& mesh = *min->meshFiler->mesh;
  // The lowest corner is read from the bounds, so they are computed afresh from the vertices
  // first.
  mesh.RecalculateBounds();
  const Vector3 corner = min->modelChild()->transform().TransformPoint(mesh.bounds.min());
  EXPECT_NEAR(glm::distance(corner, Vector3(3, 1, 2)), 0, 1e-4f);
  VoxelObject* centre = Spawn(path, [](VoxelObject& v) { v.pivotType = VoxelDestruction::PivotType::Center; });
  const Vector3 mid = centre->modelChild()->transform().TransformPoint(centre->meshFiler->mesh->bounds.center);
  EXPECT_NEAR(glm::length(mid - centre->transform().position()), 0, 1e-4f);
}

TEST_F(VoxelObjectLife, ResetRestoresTheFirstGridOnlyWhenResetable) {
  const std::string path = WriteModel("block", {{{4, 4, 4}, Box({4, 4, 4})}});
  auto hit = [&](VoxelObject& v) { v.AddDestruction(0.5f, CellPoint(v, {0, 0, 0}), Vector3(0, 0, 1)); };
  // Returns a configure callback that holds the flag by value, so it stays valid after this call
  // has returned.
  auto configure = [](bool resetable) {
    return [resetable](VoxelObject& v) {
      v.destructible = true;
      v.destructionType = VoxelDestruction::DestructionType::PassiveVoxelRemoval;
      v.isResetable = resetable;
    };
  };
  VoxelObject* plain = Spawn(path, configure(false));
  hit(*plain);
  Frames(3);
  EXPECT_EQ(plain->GetVoxelCount(), 64 - 15);
  {
    LogCapture log;
    // The refused reset has to leave the damaged grid at 49 voxels, not just log the message.
    plain->ResetModel(false);
    EXPECT_TRUE(log.Contains("You can not reset a Voxel Object that is not set to be resetable. Make sure to check "
                             "the resetable bool!"));
    EXPECT_EQ(plain->GetVoxelCount(), 64 - 15);
  }
  VoxelObject* v = Spawn(path, configure(true));
  hit(*v);
  Frames(3);
  ASSERT_EQ(v->GetVoxelCount(), 64 - 15);
  // Taken after the hit's own rebuild, so the difference below counts only what the reset causes:
  // one build.
  const int builds = v->rebuildCount();
  v->ResetModel(false);
  Frames(3);
  EXPECT_EQ(v->GetVoxelCount(), 64);
  EXPECT_EQ(v->rebuildCount(), builds + 1);
  hit(*v);
  Frames(3);
  v->ResetModel(false);
  // If the first reset had handed out the stored grid itself, the second hit would have damaged it
  // and this would read 49. No frame is stepped before the check, so the grid is restored within
  // the call.
  EXPECT_EQ(v->GetVoxelCount(), 64) << "the copy is still pristine after a second reset";
}

TEST_F(VoxelObjectLife, TheLastVoxelGoneEndsTheModel) {
  const std::string path = WriteModel("pair", {{{2, 1, 1}, Box({2, 1, 1})}});
  for (bool destroy : {true, false}) {
    int fully = 0;
    VoxelObject* v = Spawn(path, [&](VoxelObject& o) {
      o.destructible = true;
      o.destructionType = VoxelDestruction::DestructionType::PassiveVoxelRemoval;
      o.destroyWhenFullyDestroyed = destroy;
    });
    v->onFullyDestructed->Subscribe([&] { ++fully; });
    // The reference turns false once the object is deleted. The raw pointer must not be used after
    // the frames below until this has been checked.
    Ref<VoxelObject> ref(v);
    // Radius 1 reaches both cells of the pair, so one hit empties the grid and the event is
    // expected once.
    v->AddDestruction(1, CellPoint(*v, {0, 0, 0}), Vector3(0, 0, 1));
    Frames(4);
    EXPECT_EQ(fully, 1);
    if (destroy) {
      EXPECT_FALSE(ref) << "deleted with its object";
    } else {
      ASSERT_TRUE(ref);
      EXPECT_FALSE(v->destructible);
      EXPECT_EQ(v->meshFiler->mesh, nullptr);
      // The collider lets go of its mesh too, so nothing solid stays behind where the model was.
      EXPECT_EQ(v->modelChild()->GetComponent<MeshCollider>()->sharedMesh(), nullptr);
    }
  }
}

TEST_F(VoxelObjectLife, RescaledMeshIsInTheObjectsUnrotatedFrame) {
  const std::string path = WriteModel("cube2", {{{2, 2, 2}, Box({2, 2, 2})}});
  VoxelObject* v = Spawn(path, [](VoxelObject& o) { o.objectScale = 0.25f; });
  // Turned only after the mesh was built, so the rotation can enter only through the call that
  // returns the copy.
  v->transform().SetRotation(Euler(0, 90, 0));
  const MeshPtr original = v->meshFiler->mesh;
  const MeshPtr m = v->GetMeshFilter();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->vertices.size(), original->vertices.size());
  const Quaternion inv = glm::inverse(v->transform().rotation());
  // Each vertex is scaled and then turned back by the object's rotation: (1, 0, 0) becomes (0.25,
  // 0, 0) and ends up on the z axis.
  for (size_t i = 0; i < m->vertices.size(); ++i)
    EXPECT_NEAR(glm::distance(m->vertices[i], inv * (original->vertices[i] * 0.25f)), 0, 1e-5f);
  EXPECT_NE(m, original) << "a copy, the model's own mesh untouched";
}

TEST_F(VoxelObjectLife, LowestVoxelGoesThroughTheObjectsOwnTransform) {
  const std::string path = WriteModel("stick", {{{4, 1, 1}, Box({4, 1, 1})}});
  VoxelObject* v = Spawn(path);
  EXPECT_EQ(v->GetLowestYVoxel(), 0) << "a level row: the lower index wins the tie";
  v->transform().SetRotation(Euler(0, 0, 30));  // tips +x up
  EXPECT_EQ(v->GetLowestYVoxel(), 0);
  // Tips +x down, so the far end of the row, index 3, is now the lowest cell.
  v->transform().SetRotation(Euler(0, 0, -30));
  EXPECT_EQ(v->GetLowestYVoxel(), 3);
}

}  // namespace
}  // namespace VoxelTests
