// Frame time of a scene of 200 voxel-sized models (32x32x32 voxels, ~500 quads each, ~100,000
// quads in all) with shadows, headless on EGL, and the cost of re-uploading one model's mesh.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "MeshBenchGrids.h"
#include "voxel/MeshBuilderSafe.h"

namespace {

using namespace Engine;

struct Gpu {
  std::unique_ptr<HeadlessContext> context;
  std::unique_ptr<RenderSystem> renderer;
};

Gpu& Headless() {
  // Never destroyed: the renderer must not outlive the world at exit, so it lives to the end.
  static Gpu& gpu = *new Gpu([] {
    Gpu g;
    g.context = HeadlessContext::Create();
    if (g.context) g.renderer = RenderSystem::Create(1280, 720);
    return g;
  }());
  return gpu;
}

// A 32-voxel model's surface after greedy meshing: each face in `patches` x `patches` quads of
// varied colour (9 gives 486 quads; 32 is the unmerged worst case, 6144 quads).
MeshPtr VoxelModelMesh(int patches, uint32_t seed) {
  auto m = std::make_shared<Mesh>();
  const float step = 32.0f / patches;
  auto colour = [&](int a, int b, int f) {
    const uint32_t h = (static_cast<uint32_t>(a * 73856093) ^ static_cast<uint32_t>(b * 19349663) ^
                        static_cast<uint32_t>(f * 83492791) ^ seed) % 5;
    const Color palette[5] = {{0.95f, 0.75f, 0.55f, 1}, {0.85f, 0.25f, 0.2f, 1}, {0.25f, 0.45f, 0.85f, 1},
                              {0.95f, 0.85f, 0.3f, 1}, {0.35f, 0.7f, 0.35f, 1}};
    return palette[h];
  };
  for (int f = 0; f < 6; ++f)
    for (int a = 0; a < patches; ++a)
      for (int b = 0; b < patches; ++b) {
        Mesh face;
        Vector3 mn(0), mx(32);
        const int axis = f / 2;
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        mn[u] = a * step;
        mx[u] = (a + 1) * step;
        mn[v] = b * step;
        mx[v] = (b + 1) * step;
        if (f % 2 == 0) mx[axis] = 0.0f; else mn[axis] = 32.0f;
        Primitives::AddBox(face, mn, mx, colour(a, b, f));
        // Keep only the outward face of the flat box.
        const int keep = axis == 2 ? (f % 2 == 0 ? 0 : 1) : axis == 0 ? (f % 2 == 0 ? 2 : 3) : (f % 2 == 0 ? 5 : 4);
        const auto base = static_cast<uint32_t>(m->vertices.size());
        for (int k = 0; k < 4; ++k) {
          m->vertices.push_back(face.vertices[static_cast<size_t>(keep * 4 + k)]);
          m->normals.push_back(face.normals[static_cast<size_t>(keep * 4 + k)]);
          m->colors.push_back(face.colors[static_cast<size_t>(keep * 4 + k)]);
          m->uvs.emplace_back(0, 0);
        }
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      }
  m->RecalculateBounds();
  m->ChooseIndexFormat();
  m->MarkChanged();
  return m;
}

// A real model: a 32-voxel sphere in two colour bands, greedy meshed by the game's mesher.
MeshPtr GreedySphereMesh() {
  VoxelDestruction::VoxelData grid = BenchGrids::Make(BenchGrids::Pattern::Sphere, 32);
  for (int z = 0; z < 32; ++z)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        auto& v = grid.Blocks[static_cast<size_t>(grid.Index(x, y, z))];
        if (v.active) v = VoxelDestruction::Voxel(BenchGrids::Palette16(static_cast<uint32_t>(z / 16)) * 255.0f, true);
      }
  VoxelDestruction::MeshBuilderSafe builder;
  builder.StartMeshDrawing(grid, Allocator::Persistent);
  MeshPtr mesh = builder.GetVoxelObject(false);
  builder.Dispose();
  return mesh;
}

void BuildScene(bool greedy) {
  World::Get().Reset();
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 9, -16});
  cam->transform().LookAt({0, 0, 2});
  cam->AddComponent<Camera>()->fieldOfView = 55;
  GameObject* sun = GameObject::Create("Sun");
  sun->transform().SetEulerAngles({45, 60, 0});  // from the left, shadows fall to the right in view
  sun->AddComponent<Light>();
  GameObject* floor = GameObject::Create("Floor");
  floor->AddComponent<MeshFilter>()->mesh = Primitives::Plane(60, Color(0.62f, 0.64f, 0.66f, 1));
  floor->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("Voxel"));
  auto material = Material::Create("Voxel");
  const MeshPtr sphere = greedy ? GreedySphereMesh() : nullptr;
  for (int i = 0; i < 200; ++i) {
    GameObject* o = GameObject::Create("Model");
    const int gx = i % 20, gz = i / 20;
    o->transform().SetPosition({(gx - 9.5f) * 1.4f, 0.0f, gz * 1.6f - 2.0f});
    o->transform().SetEulerAngles({0, static_cast<float>(i * 37 % 90), 0});
    o->transform().SetLocalScale(Vector3(1.0f / 32.0f));
    // Each model its own mesh, as voxel objects have.
    o->AddComponent<MeshFilter>()->mesh =
        greedy ? std::make_shared<Mesh>(*sphere) : VoxelModelMesh(9, static_cast<uint32_t>(i));
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
  }
}

void BM_RenderVoxelScene(benchmark::State& state) {
  Gpu& g = Headless();
  if (!g.renderer) {
    state.SkipWithError("no EGL context");
    return;
  }
  QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
  BuildScene(state.range(1) != 0);
  g.renderer->Render();  // uploads
  glFinish();
  if (state.range(0) == 2)
    g.renderer->SaveScreenshot(state.range(1) ? "bench_voxel_spheres.png" : "bench_voxel_scene.png");
  for (auto _ : state) {
    g.renderer->Render();
    glFinish();
  }
  state.counters["quads"] = static_cast<double>(g.renderer->lastStats().triangles) / 2;
  state.counters["draws"] = g.renderer->lastStats().drawCalls;
  World::Get().Reset();
}
// Args: quality level, model kind (0: patchwork boxes of 486 quads, 1: greedy-meshed spheres).
BENCHMARK(BM_RenderVoxelScene)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ReuploadModelMesh(benchmark::State& state) {
  Gpu& g = Headless();
  if (!g.renderer) {
    state.SkipWithError("no EGL context");
    return;
  }
  MeshPtr mesh = VoxelModelMesh(static_cast<int>(state.range(0)), 1);
  g.renderer->Prepare(mesh);
  for (auto _ : state) {
    mesh->MarkChanged();
    g.renderer->Prepare(mesh);
    glFinish();
  }
  state.counters["quads"] = static_cast<double>(mesh->indices.size() / 6);
}
BENCHMARK(BM_ReuploadModelMesh)->Arg(9)->Arg(32)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
