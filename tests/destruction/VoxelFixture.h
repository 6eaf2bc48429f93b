#pragma once
// A fresh world per test with voxel models written to a throwaway asset root.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "destruction/CollapseBuilder.h"
#include "engine/core/TempAssets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshFilter.h"
#include "vox/VoxWriter.h"
#include "destruction/VoxelObject.h"

namespace VoxelTests {

using namespace Engine;
using VoxelDestruction::VoxelObject;
using Cells = std::vector<VoxReader::VoxWriter::Cell>;

// Every cell of a box for which keep(x, y, z) holds, colour index 1.
inline Cells Box(glm::ivec3 size, const std::function<bool(int, int, int)>& keep = {}) {
  Cells cells;
  for (int z = 0; z < size.z; ++z)
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x)
        if (!keep || keep(x, y, z)) cells.push_back({uint8_t(x), uint8_t(y), uint8_t(z), 1});
  return cells;
}

class VoxelWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Get().Reset();
    Physics::ResetSettings();
    Random::InitState(5);
  }
  void TearDown() override { World::Get().Reset(); }

  // Writes models/<name>.vox holding the given models (all without a scene graph).
  std::string WriteModel(const std::string& name, const std::vector<std::pair<glm::ivec3, Cells>>& models) {
    VoxReader::VoxWriter w;
    w.SetColor(1, {200, 40, 40, 255});
    for (const auto& [size, cells] : models) w.AddModel(size, cells);
    const std::string rel = "models/" + name + ".vox";
    std::filesystem::create_directories(assets.root() / "models");
    EXPECT_TRUE(w.Save((assets.root() / rel).string()));
    return rel;
  }

  // A voxel object "Model" under an active "Holder", started and its first mesh in place.
  VoxelObject* Spawn(const std::string& path, const std::function<void(VoxelObject&)>& configure = {}) {
    GameObject* holder = GameObject::Create("Holder");
    GameObject* o = GameObject::Create("Model", holder);
    auto* v = o->AddComponent<VoxelObject>();
    v->path = path;
    v->destructionSS->collisionClip.clear();
    if (configure) configure(*v);
    Frames(3);
    return v;
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) World::Get().Step(0.02f);
  }
  // Frames until no hit, search or rebuild is in progress (the search runs on a worker, so
  // how many frames it takes is not fixed).
  static void Settle(VoxelObject& v, int maxFrames = 200) {
    for (int i = 0; i < maxFrames; ++i) {
      // The frame only polls; waiting here keeps the test independent of the worker's speed.
      if (v.collapseBuilder) v.collapseBuilder->handle.Complete();
      Frames(1);
      if (!v.needsCollapsing && !v.activeCollapsing && v.destructionCount == 0 && !v.recalculating()) return;
    }
    ADD_FAILURE() << "the voxel object did not settle: needs " << v.needsCollapsing << " active " << v.activeCollapsing
                  << " hits " << v.destructionCount << " rebuilding " << v.recalculating();
  }
  static int CountNamed(const std::string& name) {
    int n = 0;
    World::Get().ForEachObject([&](GameObject& o) { n += o.name() == name ? 1 : 0; });
    return n;
  }
  static std::vector<GameObject*> Named(const std::string& name) {
    std::vector<GameObject*> out;
    World::Get().ForEachObject([&](GameObject& o) {
      if (o.name() == name) out.push_back(&o);
    });
    return out;
  }
  // The world point of a model cell.
  static Vector3 CellPoint(VoxelObject& v, glm::ivec3 cell) {
    return v.modelChild()->transform().TransformPoint(Vector3(cell));
  }

  TestSupport::TempAssets assets;
};

}  // namespace VoxelTests
