/*
 * Gives render tests one shared GL context and renderer, helpers that fill the world with a
 * camera, a sun and meshes, and access to the pixels of the finished frame. The context and then
 * the renderer are created once, while SetUp resets the world, render settings, quality level and
 * frame size before each test. A test adds objects, calls Draw and then reads colours with At,
 * which sees only the copy that Draw stored. Pointers returned by the helpers are good only until
 * the next World reset.
 */
#pragma once
// A real GLES 3 renderer on EGL's surfaceless platform, shared by the suite, and small scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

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
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

namespace RenderTest {

using namespace Engine;

struct Rgb {
  int r, g, b, a;
  // The weights 3, 6 and 1 add up to 10, so a grey keeps its value: 100, 100, 100 gives 1000 / 10
  // = 100. Alpha is left out.
  int luma() const { return (r * 3 + g * 6 + b) / 10; }
};

class RenderFixture : public ::testing::Test {
 public:
  // Both sides of the square frame. At works out its offsets from this, so it fits only frames
  // drawn at this size.
  static constexpr int kSize = 128;
  static std::unique_ptr<HeadlessContext> context;
  static std::unique_ptr<RenderSystem> renderer;

  static void SetUpTestSuite() {
    // Runs for each suite that uses the fixture; the first creates the pair and later ones reuse
    // it. If no renderer came of it, the check in SetUp stops each test.
    if (context) return;
    context = HeadlessContext::Create();
    ASSERT_TRUE(context) << "no EGL surfaceless GLES 3 context";
    renderer = RenderSystem::Create(kSize, kSize);
    ASSERT_TRUE(renderer);
  }

  void SetUp() override {
    ASSERT_TRUE(renderer);
    World::Get().Reset();
    RenderSettings::Reset();
    QualitySettings::SetQualityLevel(2);
    renderer->Resize(kSize, kSize);
  }
  void TearDown() override { World::Get().Reset(); }

  // Camera at (0, 3, -6) looking at the origin, a sun from above-left-front.
  Camera* AddCamera(const Vector3& position = {0, 3, -6}, const Vector3& target = {0, 0.5f, 0}) {
    GameObject* o = GameObject::Create("Main Camera");
    o->SetTag("MainCamera");
    o->transform().SetPosition(position);
    o->transform().LookAt(target);
    auto* cam = o->AddComponent<Camera>();
    cam->fieldOfView = 50;
    return cam;
  }
  Light* AddSun(const Vector3& euler = {50, 30, 0}) {
    GameObject* o = GameObject::Create("Sun");
    o->transform().SetEulerAngles(euler);
    return o->AddComponent<Light>();
  }
  MeshRenderer* AddMesh(const std::string& name, MeshPtr mesh, MaterialPtr material, const Vector3& pos = {0, 0, 0},
                        const Vector3& scale = {1, 1, 1}) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(pos);
    o->transform().SetLocalScale(scale);
    o->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::move(material));
    return r;
  }
  MeshRenderer* AddFloor() {
    return AddMesh("Floor", Primitives::Plane(20, Color(0.6f, 0.6f, 0.6f, 1)), Material::Create("Voxel"));
  }
  MeshRenderer* AddCube(const Color& c, const Vector3& pos = {0, 0.5f, 0}, const std::string& shader = "Voxel") {
    return AddMesh("Cube", Primitives::Cube(c), Material::Create(shader), pos);
  }

  void Draw() {
    // The renderer runs as part of the world step, so the pixels read next show the scene as it is
    // now.
    World::Get().Step(0.02f);
    pixels_ = renderer->ReadFramePixels();
  }
  // Screen point, origin bottom left (as the camera helpers use).
  Rgb At(int x, int y) const {
    // pixels_ holds the top row first, so y is flipped: y = 0 reads row 127. Both x and y must be
    // within 0 to 127.
    const size_t row = static_cast<size_t>(kSize - 1 - y);
    const size_t i = (row * kSize + static_cast<size_t>(x)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
  }
  Rgb At(const Vector3& screen) const {
    // Clamping makes a point projected outside the frame read the nearest edge pixel.
    return At(std::clamp(static_cast<int>(screen.x), 0, kSize - 1), std::clamp(static_cast<int>(screen.y), 0, kSize - 1));
  }
  // Keeps the frame for a human look: build/release/test_output/render/<name>.png
  void Save(const std::string& name) const {
    const auto dir = std::filesystem::path(ORVIK_BINARY_DIR) / "test_output" / "render";
    renderer->SaveScreenshot(dir / (name + ".png"));
  }

 protected:
  std::vector<uint8_t> pixels_;
};

// 130, 60, 60 passes, but 130, 70, 60 does not, since 70 * 2 is more than 130.
inline bool Reddish(const Rgb& c) { return c.r > 120 && c.r > c.g * 2 && c.r > c.b * 2; }
inline bool Greenish(const Rgb& c) { return c.g > 180 && c.r < 90 && c.b < 90; }
// Allows a slight tint; the brightness floor keeps black from passing as grey.
inline bool Greyish(const Rgb& c) {
  return std::abs(c.r - c.g) < 40 && std::abs(c.g - c.b) < 50 && c.luma() > 60;
}

}  // namespace RenderTest
