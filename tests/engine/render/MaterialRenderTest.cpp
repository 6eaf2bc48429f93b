/*
 * Draws small scenes offscreen and checks how materials change the picture: dissolve,
 * translucency, tint, copies per renderer, textures, load errors and the post effects volume. The
 * drawing tests mostly draw a scene, change one property and draw again, so the result rests on
 * comparing two frames rather than on exact colours. Each Draw refills pixels_, so a value needed
 * later must be copied out before the next one. Material tests that need no picture look at
 * properties, error texts and the log instead.
 */
#include "engine/core/Log.h"
#include "engine/render/PostEffectsVolume.h"
#include "engine/render/RenderFixture.h"

namespace RenderTest {

class MaterialRenderTest : public RenderFixture {
 protected:
  // Adds no cube, so each test can choose its own colour, place and shader.
  void Scene() {
    AddCamera();
    AddSun();
    AddFloor();
  }
};

TEST_F(MaterialRenderTest, DissolveAtZeroHidesTheModelAndAtOneShowsIt) {
  Scene();
  MeshRenderer* cube = AddCube(Color(0.9f, 0.15f, 0.1f, 1), {0, 0.5f, 0}, "Voxel");
  // Reads through At, so it measures whichever frame was drawn last and must be called after the
  // Draw it is about.
  auto countRed = [&] {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) n += Reddish(At(x, y));
    return n;
  };
  Draw();
  const int whole = countRed();
  ASSERT_GT(whole, 200);
  cube->SetSharedMaterial(Material::Load("VoxelStatusFlame"));
  // material() gives this renderer its own copy, so the fades set below do not leak into the
  // shared VoxelStatusFlame that other Load calls return.
  const MaterialPtr& own = cube->material();
  own->SetColor(Color(1));
  own->SetFloat("_FullGlowDissolveFade", 1);
  Draw();
  EXPECT_EQ(countRed(), whole);
  own->SetFloat("_FullGlowDissolveFade", 0);
  Draw();
  EXPECT_EQ(countRed(), 0);
  // Grey floor at the cube's spot shows that the model is gone, not merely drawn black.
  EXPECT_TRUE(Greyish(At(kSize / 2, kSize / 2 - 10)));
  own->SetFloat("_FullGlowDissolveFade", 0.55f);
  Draw();
  Save("dissolve_half");
  const int partly = countRed();
  // Some pixels must survive and some must go: with whole = 1000 the count has to lie strictly
  // between 100 and 900.
  EXPECT_GT(partly, whole / 10);
  EXPECT_LT(partly, whole * 9 / 10);
}

TEST_F(MaterialRenderTest, TranslucentPreviewLetsTheFloorShowThrough) {
  Scene();
  const Vector3 pos{0, 0.5f, 0};
  MeshRenderer* cube = AddCube(Color(0.9f, 0.15f, 0.1f, 1), pos, "Voxel");
  const int x = kSize / 2, y = kSize / 2 - 10;
  Draw();
  const Rgb opaque = At(x, y);
  cube->SetSharedMaterial(Material::Load("VoxelPreview"));
  ASSERT_TRUE(cube->sharedMaterial());
  Draw();
  Save("translucent");
  const Rgb preview = At(x, y);
  cube->gameObject()->SetActive(false);
  Draw();
  const Rgb floor = At(x, y);
  // Green must sit between the opaque cube's and the bare floor's with 30 levels to spare each
  // way, which a solid or an invisible cube would fail. Red above green shows that the cube's own
  // colour is still there.
  EXPECT_GT(preview.g, opaque.g + 30);
  EXPECT_LT(preview.g, floor.g - 30);
  EXPECT_GT(preview.r, preview.g);
}

TEST_F(MaterialRenderTest, RendererCopiesItsMaterialOnlyWhenAsked) {
  Scene();
  auto shared = Material::Create("Voxel");
  MeshRenderer* a = AddMesh("A", Primitives::Cube(Color(1)), shared, {-1, 0.5f, 0});
  MeshRenderer* b = AddMesh("B", Primitives::Cube(Color(1)), shared, {1, 0.5f, 0});
  // Set through the shared pointer before a takes its copy, so both cubes start red and the green
  // set next must reach a alone.
  shared->SetColor(Color(0.9f, 0.1f, 0.1f, 1));
  a->material()->SetColor(Color(0.1f, 0.9f, 0.1f, 1));
  EXPECT_NE(a->material(), shared);
  EXPECT_EQ(a->material(), a->material());  // copied once
  EXPECT_EQ(b->sharedMaterial(), shared);
  Camera* cam = Camera::main();
  Draw();
  const Rgb pa = At(cam->WorldToScreenPoint(a->transform().position()));
  const Rgb pb = At(cam->WorldToScreenPoint(b->transform().position()));
  EXPECT_GT(pa.g, pa.r * 2);
  EXPECT_GT(pb.r, pb.g * 2);
}

TEST_F(MaterialRenderTest, PropertiesFallBackToShaderDefaults) {
  // Nothing is set on m at first, so the reads below get what the shader declares. Clone must then
  // carry over a value that was set.
  auto m = Material::Create("VoxelDissolve");
  EXPECT_FLOAT_EQ(m->GetFloat("_FullGlowDissolveFade"), 1.0f);
  EXPECT_EQ(m->GetColor("_AddColorColor"), Color(0, 0, 0, 0));
  EXPECT_TRUE(m->HasProperty("_AddColorColor"));
  EXPECT_FALSE(m->HasProperty("_NoSuchThing"));
  m->SetColor("_AddColorColor", Color(1, 0, 0, 1));
  EXPECT_EQ(m->Clone()->GetColor("_AddColorColor"), Color(1, 0, 0, 1));
}

TEST_F(MaterialRenderTest, AddColorTintsTheModel) {
  Scene();
  MeshRenderer* cube = AddCube(Color(0.2f, 0.2f, 0.2f, 1));
  Draw();
  const Rgb before = At(kSize / 2, kSize / 2 - 10);
  cube->material()->SetColor("_AddColorColor", Color(0, 0, 1, 1));
  Draw();
  const Rgb after = At(kSize / 2, kSize / 2 - 10);
  EXPECT_GT(after.b, before.b + 100);
  EXPECT_GT(after.b, after.r * 2);
}

TEST_F(MaterialRenderTest, MaterialFilesReportWhatIsWrong) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"({"shader": "Nope"})", "unknown shader \"Nope\""},
      {R"({"floats": {"_Alpha": "x"}})", "float \"_Alpha\" must be a number"},
      {R"({"colors": {"_Color": [1, 2]}})", "color \"_Color\" must be [r, g, b, a]"},
      {R"({"colour": {}})", "unknown key \"colour\""},
  };
  for (const Case& c : cases) {
    std::string error;
    // A refused file gives null and puts the reason in error.
    EXPECT_FALSE(Material::FromJson(Json::parse(c.json), "x", &error));
    EXPECT_EQ(error, c.error);
  }
  LogCapture log;
  EXPECT_FALSE(Material::Load("DoesNotExist"));
  EXPECT_TRUE(log.Contains("Material \"DoesNotExist\" not found"));
  auto flame = Material::Load("VoxelStatusFlame");
  ASSERT_TRUE(flame);
  EXPECT_EQ(flame->shaderName(), "VoxelDissolve");
  EXPECT_EQ(Material::Load("VoxelStatusFlame"), flame);  // shared
}

TEST_F(MaterialRenderTest, UnknownShaderDrawsNothingAndSaysSo) {
  Scene();
  // Opened before the cube exists, so the message is caught whether it comes from creating the
  // material or from drawing.
  LogCapture log;
  AddCube(Color(0.9f, 0.1f, 0.1f, 1), {0, 0.5f, 0}, "NoSuchShader");
  Draw();
  EXPECT_TRUE(log.Contains("Unknown shader \"NoSuchShader\""));
  EXPECT_FALSE(Reddish(At(kSize / 2, kSize / 2 - 10)));
}

TEST_F(MaterialRenderTest, EffectsVolumeIsOnExactlyWhileItsObjectIsActive) {
  Scene();
  AddCube(Color(0.9f, 0.15f, 0.1f, 1));
  Draw();
  const auto plain = pixels_;
  const int plainCorner = At(1, 1).luma();
  GameObject* volumeObject = GameObject::Create("Post");
  volumeObject->AddComponent<PostEffectsVolume>();
  Draw();
  Save("post_on");
  EXPECT_LT(At(1, 1).luma(), plainCorner - 10);  // the vignette darkens the corners
  volumeObject->SetActive(false);
  Draw();
  // The whole buffer is compared, so an inactive volume may not alter a single pixel.
  EXPECT_EQ(pixels_, plain);
  volumeObject->SetActive(true);
  QualitySettings::SetQualityLevel(0);  // low quality runs no effects
  Draw();
  // Near rather than equal, because the quality level also changes anti-aliasing.
  EXPECT_NEAR(At(1, 1).luma(), plainCorner, 6);
}

}  // namespace RenderTest

namespace RenderTest {

// Images are given top row first and come out upright on a quad.
TEST_F(MaterialRenderTest, TexturePropertyIsSampledUpright) {
  AddCamera({0, 0, -1.2f}, {0, 0, 0});
  auto m = Material::Create("Unlit");
  m->SetTexture("_MainTex", Texture::FromPixels(1, 2, {255, 0, 0, 255, 0, 0, 255, 255}));
  AddMesh("Quad", Primitives::Quad(Color(1)), m);
  Draw();
  // At counts y from the bottom, so + 20 is the upper half of the quad.
  const Rgb top = At(kSize / 2, kSize / 2 + 20), bottom = At(kSize / 2, kSize / 2 - 20);
  EXPECT_GT(top.r, 200);
  EXPECT_LT(top.b, 60);
  EXPECT_GT(bottom.b, 200);
  EXPECT_LT(bottom.r, 60);
  LogCapture log;
  // A 2x2 RGBA image needs 2 * 2 * 4 = 16 bytes; three are given, so the result is null.
  EXPECT_FALSE(Texture::FromPixels(2, 2, {1, 2, 3}));
  EXPECT_TRUE(log.ContainsSubstring("do not make a 2x2 RGBA image"));
}

}  // namespace RenderTest
