/*
 * Draws whole scenes and checks the renderer's conventions: axes and winding, back-face culling,
 * shadows, camera projection, layering of cameras and anti-aliasing. Tests place simple coloured
 * shapes, draw, and compare pixels at points that are either fixed or computed with
 * WorldToScreenPoint, so the camera helpers and the picture check each other. Where a test loops
 * over cases that build new objects, it resets the world first, which ends the life of the
 * previous pass's camera and meshes. Two tests, on winding and on screen conversions, draw nothing
 * and work on the numbers alone.
 */
#include "engine/render/RenderFixture.h"

namespace RenderTest {

class SceneRenderTest : public RenderFixture {};

TEST_F(SceneRenderTest, CubeShowsItsColourAtTheCentreAndTheFloorAtTheCorners) {
  AddCamera();
  AddSun();
  AddFloor();
  AddCube(Color(0.9f, 0.15f, 0.1f, 1));
  Draw();
  Save("cube_on_floor");
  // The camera aims at the cube's middle, so ten pixels below the centre is still on the cube.
  EXPECT_TRUE(Reddish(At(kSize / 2, kSize / 2 - 10))) << At(kSize / 2, kSize / 2 - 10).r;
  // Only the bottom corners are checked, as the floor fills the lower part of the view.
  for (auto [x, y] : {std::pair{2, 2}, {kSize - 3, 2}})
    EXPECT_TRUE(Greyish(At(x, y))) << x << "," << y << " " << At(x, y).r << " " << At(x, y).g << " " << At(x, y).b;
}

// Left-handed, Y up, +Z forward: seen by a camera looking along +Z, +X is on the right of the
// screen and +Y at the top; a quad faces the camera when it winds clockwise on screen.
TEST_F(SceneRenderTest, AxesAndWindingFollowTheLeftHandedConvention) {
  Camera* cam = AddCamera({0, 0, -5}, {0, 0, 0});
  AddSun();
  AddMesh("Right", Primitives::Cube(Color(1, 0, 0, 1)), Material::Create("Unlit"), {1.2f, 0, 0}, Vector3(0.5f));
  AddMesh("Up", Primitives::Cube(Color(0, 1, 0, 1)), Material::Create("Unlit"), {0, 1.2f, 0}, Vector3(0.5f));
  Draw();
  Save("axes");
  // Half the view height at 5 m is 5 * tan(25°) = 2.33 m, so a cube centre at 1.2 m lies about 1.2
  // / 2.33 * 64 = 33 pixels out. 26 pixels falls on the part nearer the middle.
  const Rgb right = At(kSize / 2 + 26, kSize / 2), up = At(kSize / 2, kSize / 2 + 26);
  EXPECT_GT(right.r, 200);
  EXPECT_LT(right.g, 60);
  EXPECT_GT(up.g, 200);
  EXPECT_LT(up.r, 60);
  // The helpers agree with the picture.
  EXPECT_GT(cam->WorldToScreenPoint({1.2f, 0, 0}).x, kSize / 2 + 15);
  EXPECT_GT(cam->WorldToScreenPoint({0, 1.2f, 0}).y, kSize / 2 + 15);
}

TEST_F(SceneRenderTest, BackFacesAreCulled) {
  struct Case {
    const char* name;
    Vector3 cameraPos;
    bool visible;
  };
  // The quad stays where it is and the camera moves to its other side, so only the facing differs
  // between the cases.
  for (const Case& c : {Case{"front", {0, 0, -3}, true}, Case{"back", {0, 0, 3}, false}}) {
    World::Get().Reset();
    AddCamera(c.cameraPos, {0, 0, 0});
    AddMesh("Quad", Primitives::Quad(Color(1, 0, 0, 1)), Material::Create("Unlit"));
    Draw();
    EXPECT_EQ(Reddish(At(kSize / 2, kSize / 2)), c.visible) << c.name;
  }
}

TEST_F(SceneRenderTest, PrimitivesWindClockwiseSeenFromOutside) {
  for (const char* name : {"Cube", "Plane", "Quad", "Sphere"}) {
    MeshPtr m = Primitives::ByName(name);
    ASSERT_TRUE(m);
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
      const Vector3 a = m->vertices[m->indices[i]], b = m->vertices[m->indices[i + 1]], c = m->vertices[m->indices[i + 2]];
      // For a clockwise triangle this points at the viewer. Looking along +Z, a = (0, 0, 0), b =
      // (0, 1, 0), c = (1, 0, 0) runs clockwise, and cross(b - a, c - a) = (0, 0, -1), back
      // towards the eye. It must therefore agree with the stored outward normal.
      const Vector3 face = glm::cross(b - a, c - a);
      if (glm::length(face) < 1e-6f) continue;  // sphere poles
      ASSERT_GT(glm::dot(face, m->normals[m->indices[i]]), 0) << name << " triangle " << i / 3;
    }
  }
}

TEST_F(SceneRenderTest, ShadowDarkensTheFloorBesideTheCube) {
  Camera* cam = AddCamera({0, 4, -5}, {0, 0, 0});
  Light* sun = AddSun({45, -60, 0});  // from the +X side, shadow falls towards -X
  AddFloor();
  AddCube(Color(0.2f, 0.4f, 0.9f, 1));
  // Two floor points mirrored about the cube, so apart from the shadow they should be lit alike.
  const Vector3 shaded = cam->WorldToScreenPoint({-0.9f, 0, -0.1f});
  const Vector3 lit = cam->WorldToScreenPoint({0.9f, 0, -0.1f});
  Draw();
  Save("shadow");
  const int withShadow = At(shaded).luma(), litSide = At(lit).luma();
  EXPECT_LT(withShadow, litSide * 0.8) << withShadow << " vs " << litSide;
  sun->shadows = LightShadows::None;
  Draw();
  // With shadows off the two sides must match again, which shows that the darkness came from the
  // shadow and not from the angle of the light.
  EXPECT_NEAR(At(shaded).luma(), At(lit).luma(), 12);
}

// Casters draw both faces: a one-sided quad darkens the floor whichever way it faces.
TEST_F(SceneRenderTest, OneSidedQuadCastsFromEitherFace) {
  // The two pitches turn the quad's front to opposite vertical directions, so in one pass the sun
  // meets its back.
  for (float pitch : {90.0f, -90.0f}) {
    World::Get().Reset();
    Camera* cam = AddCamera({0, 4, -5}, {0, 0, 0});
    // Almost overhead: from 1.5 m up the shadow shifts by only 1.5 / tan(80°) = 0.26 m, little
    // against the quad's scale of 2, so it stays below the quad.
    AddSun({80, 0, 0});
    AddFloor();
    MeshRenderer* q = AddMesh("Quad", Primitives::Quad(Color(1)), Material::Create("Voxel"), {0, 1.5f, 0}, Vector3(2));
    q->transform().SetEulerAngles({pitch, 0, 0});
    const Vector3 under = cam->WorldToScreenPoint({0, 0, -0.4f});
    const Vector3 away = cam->WorldToScreenPoint({2.5f, 0, -0.4f});
    Draw();
    EXPECT_LT(At(under).luma(), At(away).luma() * 0.8) << "pitch " << pitch;
  }
}

TEST_F(SceneRenderTest, ScreenConversionsRoundTrip) {
  Camera* cam = AddCamera({1, 2, -4}, {0, 0.5f, 1});
  cam->fieldOfView = 60;
  for (const Vector3& p : {Vector3(0, 0, 0), Vector3(1.5f, 2.5f, 3), Vector3(-2, 0.1f, 8), Vector3(0.3f, -1, 0.2f)}) {
    const Vector3 s = cam->WorldToScreenPoint(p);
    // s.z carries the depth. Without it, x and y would fit a whole line of points and the way back
    // would not be unique.
    const Vector3 back = cam->ScreenToWorldPoint(s.x, s.y, s.z);
    EXPECT_NEAR(glm::distance(back, p), 0, 1e-3f) << p.x << "," << p.y << "," << p.z;
    const Ray ray = cam->ScreenPointToRay(Vector2(s));
    const Vector3 toP = p - ray.origin;
    // For a unit direction, this length is the distance from p to the ray's line. The positive dot
    // product then rules out a ray pointing away from p.
    EXPECT_NEAR(glm::length(glm::cross(ray.direction, toP)), 0, 1e-3f);
    EXPECT_GT(glm::dot(ray.direction, toP), 0);
  }
  // The screen centre at depth d lies d metres along the view axis; bottom left is (0, 0).
  const Vector3 centre = cam->ScreenToWorldPoint(kSize / 2.0f, kSize / 2.0f, 5);
  EXPECT_NEAR(glm::distance(centre, cam->transform().position() + cam->transform().forward() * 5.0f), 0, 1e-3f);
  const Vector3 corner = cam->ScreenToWorldPoint(0, 0, 5);
  EXPECT_LT(glm::dot(corner - centre, cam->transform().up()), 0);
  EXPECT_LT(glm::dot(corner - centre, cam->transform().right()), 0);
}

// On a wide target, a marker cube is drawn where WorldToScreenPoint says.
TEST_F(SceneRenderTest, ObjectsAppearWhereWorldToScreenPointSays) {
  // Not square, so width and height mixed up, or a wrong aspect ratio, would move the marker off
  // its pixel.
  RenderTexture target(160, 96);
  Camera* cam = AddCamera({0, 1, -6}, {0, 0, 0});
  cam->targetTexture = &target;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0, 0, 0, 1);
  for (const Vector3& p : {Vector3(-2.5f, 0.5f, 1), Vector3(1.8f, -0.7f, -1), Vector3(0.5f, 1.2f, 2)}) {
    World::Get().Reset();
    // The reset above also removed the earlier camera, so cam must be assigned again and its
    // target and background set anew.
    cam = AddCamera({0, 1, -6}, {0, 0, 0});
    cam->targetTexture = &target;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(0, 0, 0, 1);
    AddMesh("Marker", Primitives::Cube(Color(1, 1, 0, 1)), Material::Create("Unlit"), p, Vector3(0.3f));
    // Renders straight into target, without a world step, so the result is read from the texture
    // and not through At.
    cam->Render();
    const auto px = target.ReadPixels();
    const Vector3 s = cam->WorldToScreenPoint(p);
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    // ReadPixels gives the top row first while screen y counts from the bottom, so y = 0 reads row
    // 95. The marker is yellow, so both red and green must be high.
    const size_t i = (static_cast<size_t>(95 - y) * 160 + static_cast<size_t>(x)) * 4;
    EXPECT_GT(px[i], 200) << "at " << x << "," << y;
    EXPECT_GT(px[i + 1], 200);
  }
}

}  // namespace RenderTest

namespace RenderTest {

// A second camera that clears only depth draws its layer over the first camera's picture.
TEST_F(SceneRenderTest, LaterCamerasLayerOverTheFrame) {
  constexpr int kOverlayLayer = 5;
  Camera* world = AddCamera({0, 0, -3}, {0, 0, 0});
  // This camera sees each layer except 5 and the overlay camera sees only 5, so neither cube can
  // be drawn by both.
  world->cullingMask = ~(1 << kOverlayLayer);
  AddMesh("Left", Primitives::Cube(Color(1, 0, 0, 1)), Material::Create("Unlit"), {-0.8f, 0, 0}, Vector3(0.5f));
  MeshRenderer* overlay =
      AddMesh("Right", Primitives::Cube(Color(0, 1, 0, 1)), Material::Create("Unlit"), {0.8f, 0, 0}, Vector3(0.5f));
  overlay->gameObject()->SetLayer(kOverlayLayer);
  GameObject* o = GameObject::Create("Overlay Camera");
  o->transform().SetPosition({0, 0, -3});
  auto* top = o->AddComponent<Camera>();
  // With the same place, direction and field of view, the first camera's WorldToScreenPoint holds
  // for the overlay too.
  top->fieldOfView = world->fieldOfView;
  top->depth = 1;
  // Clearing colour as well would wipe out the red cube already drawn.
  top->clearFlags = CameraClearFlags::DepthOnly;
  top->cullingMask = 1 << kOverlayLayer;
  Draw();
  Save("two_cameras");
  EXPECT_TRUE(Reddish(At(world->WorldToScreenPoint({-0.8f, 0, 0}))));   // first camera's picture kept
  EXPECT_TRUE(Greenish(At(world->WorldToScreenPoint({0.8f, 0, 0}))));   // second camera's layer on top
  EXPECT_FALSE(Greenish(At(kSize / 2, kSize - 4)));                     // and nothing else of it
}

}  // namespace RenderTest

namespace RenderTest {

// Anti-aliasing follows the quality level: blended edge pixels appear only when it is on.
TEST_F(SceneRenderTest, QualityLevelTurnsAntiAliasingOn) {
  Camera* cam = AddCamera({0, 0, -3}, {0, 0, 0});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0, 0, 0, 1);
  MeshRenderer* quad = AddMesh("Quad", Primitives::Quad(Color(1, 0, 0, 1)), Material::Create("Unlit"));
  // Tilted so that its edges cross the pixel grid; edges along the grid could look hard even with
  // anti-aliasing.
  quad->transform().SetEulerAngles({0, 0, 27});
  // Counts pixels whose red lies between the background's 0 and the quad's full value, such as 128
  // on an edge half covered.
  auto partial = [&] {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) n += At(x, y).r > 20 && At(x, y).r < 235;
    return n;
  };
  QualitySettings::SetQualityLevel(0);
  Draw();
  const int hard = partial();
  QualitySettings::SetQualityLevel(2);
  Draw();
  const int smooth = partial();
  // Without anti-aliasing a pixel is either quad or background, so not one value in between is
  // allowed.
  EXPECT_EQ(hard, 0);
  EXPECT_GT(smooth, 40);
}

}  // namespace RenderTest
