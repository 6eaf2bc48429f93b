/*
 * Follows mesh data from its arrays to the pixels: index width, upload after a change, bad
 * indices, culling, icons drawn to a texture and screenshots written to disk. A mesh edited field
 * by field needs MarkChanged before the next draw, and the colour at the screen centre then tells
 * whether the new data arrived. The icon and screenshot tests leave PNG files under
 * test_output/render. The scenario step that asks for a screenshot is checked too, through its
 * validate function alone.
 */
#include <stb_image.h>

#include "app/ScenarioSteps.h"
#include "engine/core/Log.h"
#include "engine/render/RenderFixture.h"

namespace RenderTest {

class MeshRenderTest : public RenderFixture {};

// A quad whose vertices sit past index 65535: drawn only when 32-bit indices reach the GPU.
TEST_F(MeshRenderTest, ThirtyTwoBitIndicesReachPastSixtyFiveThousandVertices) {
  AddCamera({0, 0, -3}, {0, 0, 0});
  auto mesh = std::make_shared<Mesh>();
  // These 70000 vertices are never indexed; they only push the quad's own to 70000 and up. Cut to
  // 16 bits, index 70000 would become 70000 - 65536 = 4464, a blue vertex at the origin, and no
  // red would appear.
  mesh->vertices.assign(70000, Vector3(0));
  mesh->colors.assign(70000, Color(0, 0, 1, 1));
  MeshPtr quad = Primitives::Quad(Color(1, 0, 0, 1));
  for (size_t i = 0; i < quad->vertices.size(); ++i) {
    mesh->vertices.push_back(quad->vertices[i]);
    mesh->colors.push_back(quad->colors[i]);
  }
  for (uint32_t i : quad->indices) mesh->indices.push_back(i + 70000);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  mesh->ChooseIndexFormat();
  EXPECT_EQ(mesh->indexFormat, IndexFormat::UInt32);
  AddMesh("Big", mesh, Material::Create("Unlit"));
  Draw();
  EXPECT_TRUE(Reddish(At(kSize / 2, kSize / 2)));
}

TEST_F(MeshRenderTest, ChangedMeshIsUploadedAgain) {
  AddCamera({0, 0, -3}, {0, 0, 0});
  MeshPtr mesh = Primitives::Quad(Color(1, 0, 0, 1));
  AddMesh("Quad", mesh, Material::Create("Unlit"));
  Draw();
  ASSERT_TRUE(Reddish(At(kSize / 2, kSize / 2)));
  for (auto& c : mesh->colors) c = Color(0, 1, 0, 1);
  mesh->MarkChanged();
  Draw();
  EXPECT_TRUE(Greenish(At(kSize / 2, kSize / 2)));
  // The figure covers the last frame only: the first Draw's upload is not in it.
  EXPECT_EQ(renderer->lastStats().meshUploads, 1);
  // Shrinking it in place: the old triangles must not linger.
  mesh->Clear();
  // MarkChanged is not called this time, so Clear by itself must make the renderer notice.
  Draw();
  EXPECT_FALSE(Greenish(At(kSize / 2, kSize / 2)));
}

TEST_F(MeshRenderTest, IndicesPastTheVerticesAreDroppedWithAWarning) {
  AddCamera({0, 0, -3}, {0, 0, 0});
  MeshPtr mesh = Primitives::Quad(Color(1, 0, 0, 1));
  // The quad has vertices 0 to 3, so the added triangle 0, 1, 99 reaches past the end. Only that
  // one may be dropped; the quad itself must still show red.
  mesh->indices.insert(mesh->indices.end(), {0, 1, 99});
  mesh->MarkChanged();
  AddMesh("Quad", mesh, Material::Create("Unlit"));
  LogCapture log;
  Draw();
  EXPECT_TRUE(log.ContainsSubstring("1 triangles index past its 4 vertices"));
  EXPECT_TRUE(Reddish(At(kSize / 2, kSize / 2)));
}

TEST_F(MeshRenderTest, IconShowsOnlyTheObjectOnAClearBackground) {
  AddCamera();
  AddSun();
  AddFloor();
  // Stands away from the point the main camera looks at, so the icon has to be framed on the
  // object itself.
  MeshRenderer* item = AddCube(Color(0.1f, 0.8f, 0.2f, 1), {3, 0.5f, 2});
  RenderTexture icon(64, 64);
  renderer->RenderObjectToTexture(*item->gameObject(), icon);
  const auto px = icon.ReadPixels();
  RenderSystem::WritePng(std::filesystem::path(ORVIK_BINARY_DIR) / "test_output" / "render" / "icon.png", 64, 64, px);
  // Points at the four bytes of a pixel: (32, 32) starts at (32 * 64 + 32) * 4 = 8320, and index 3
  // is alpha.
  auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4]; };
  EXPECT_GT(at(32, 32)[1], at(32, 32)[0] * 2);  // green cube fills the middle
  EXPECT_EQ(at(32, 32)[3], 255);
  EXPECT_EQ(at(1, 1)[3], 0);  // no floor, no sky
}

// GL reads rows bottom-up; the PNG must come out upright.
TEST_F(MeshRenderTest, ScreenshotIsUpright) {
  AddCamera({0, 0, -4}, {0, 0, 0});
  // The camera looks level at the origin, so a cube at y = 1.2 belongs in the upper half of the
  // image.
  AddMesh("High", Primitives::Cube(Color(1, 0, 0, 1)), Material::Create("Unlit"), {0, 1.2f, 0}, Vector3(0.6f));
  World::Get().Step(0.02f);
  const auto path = std::filesystem::path(ORVIK_BINARY_DIR) / "test_output" / "render" / "upright.png";
  // A file left by an earlier run would make the check before the next frame fail.
  std::filesystem::remove(path);
  renderer->RequestScreenshot(path);
  EXPECT_FALSE(std::filesystem::exists(path));  // written by the next frame
  World::Get().Step(0.02f);
  int w = 0, h = 0, n = 0;
  unsigned char* img = stbi_load(path.string().c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(img);
  EXPECT_EQ(w, kSize);
  EXPECT_EQ(h, kSize);
  // stb_image returns the top row first, so rows count downwards here, unlike y in At.
  auto red = [&](int x, int row) {
    const unsigned char* p = img + (static_cast<size_t>(row) * kSize + static_cast<size_t>(x)) * 4;
    return p[0] > 200 && p[1] < 60;
  };
  EXPECT_TRUE(red(kSize / 2, kSize / 4));        // upper part of the image
  EXPECT_FALSE(red(kSize / 2, kSize * 3 / 4));
  stbi_image_free(img);
}

TEST_F(MeshRenderTest, ScreenshotStepAcceptsOnlyFileNamesInTheOutputFolder) {
  const Orvik::App::StepKind* kind = Orvik::App::FindScenarioStep("screenshot");
  ASSERT_TRUE(kind);
  struct Case {
    Json step;
    bool ok;
  };
  // Folders, parent and absolute paths, another extension, an empty name, a number and an extra
  // key are refused; the extension may be in capitals.
  const Case cases[] = {
      {{{"at", 4.0}, {"screenshot", "hit.png"}}, true},
      {{{"at", 4.0}, {"screenshot", "HIT.PNG"}}, true},
      {{{"at", 4.0}, {"screenshot", "shots/hit.png"}}, false},
      {{{"at", 4.0}, {"screenshot", "hit.png"}, {"size", 3}}, false},
      {{{"at", 4.0}, {"screenshot", 3}}, false},
      {{{"at", 4.0}, {"screenshot", ""}}, false},
      {{{"at", 4.0}, {"screenshot", "hit.jpg"}}, false},
      {{{"at", 4.0}, {"screenshot", "../hit.png"}}, false},
      {{{"at", 4.0}, {"screenshot", "/tmp/hit.png"}}, false},
  };
  // validate returns a value only when it has a complaint, hence the negation.
  for (const Case& c : cases) EXPECT_EQ(!kind->validate(c.step).has_value(), c.ok) << c.step.dump();
}

}  // namespace RenderTest

namespace RenderTest {

// Culling uses the uploaded vertices, so a mesh whose bounds were never computed still shows.
TEST_F(MeshRenderTest, MeshWithStaleBoundsIsNotCulled) {
  AddCamera({0, 0, -3}, {0, 0, 0});
  MeshPtr mesh = Primitives::Quad(Color(1, 0, 0, 1));
  for (auto& p : mesh->vertices) p += Vector3(5, 0, 0);  // moved without RecalculateBounds
  mesh->MarkChanged();
  // The vertices moved by +5 and the object sits at -5, so the quad is drawn at the origin while
  // its old bounds lie around x = -5, out of view.
  AddMesh("Quad", mesh, Material::Create("Unlit"), {-5, 0, 0});
  Draw();
  EXPECT_TRUE(Reddish(At(kSize / 2, kSize / 2)));
}

}  // namespace RenderTest

namespace RenderTest {

// Menus have no sun: icons bring a key light of their own so items stay readable.
TEST_F(MeshRenderTest, IconIsLitInASceneWithoutLight) {
  MeshRenderer* item = AddCube(Color(0.1f, 0.8f, 0.2f, 1), {0, 0, 0});
  RenderTexture icon(32, 32);
  renderer->RenderObjectToTexture(*item->gameObject(), icon, Vector3(0, 0, 1));
  const auto px = icon.ReadPixels();
  // Offset (16 * 32 + 16) * 4 + 1 is the green byte of the middle pixel.
  EXPECT_GT(px[(16 * 32 + 16) * 4 + 1], 130);  // ambient alone gives about 80
}

}  // namespace RenderTest
