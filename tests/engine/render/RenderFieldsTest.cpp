/*
 * Feeds JSON to render components through the engine's field reader and checks what they hold
 * afterwards. Read returns an error that tests as true when the JSON was refused, so ASSERT_FALSE
 * around it means the fields were accepted. No frame is drawn; the tests look at fields,
 * materials, the log and the static RenderSettings.
 */
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/RenderFixture.h"

namespace RenderTest {

class RenderFieldsTest : public RenderFixture {
 protected:
  FieldError Read(Component& c, const char* json) {
    FieldReadContext ctx;
    ctx.file = "test.json";
    ctx.objectPath = "X";
    return ReadComponentFields(c, Json::parse(json), ctx);
  }
};

// Templates and scenes set render components through their declared fields, by name.
TEST_F(RenderFieldsTest, TemplatesSetRenderComponentsByName) {
  GameObject* o = GameObject::Create("X");
  auto* cam = o->AddComponent<Camera>();
  ASSERT_FALSE(Read(*cam, R"({"fieldOfView": 40, "clearFlags": "SolidColor", "backgroundColor": [1, 0, 0, 1]})"));
  EXPECT_EQ(cam->fieldOfView, 40);
  EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
  auto* filter = o->AddComponent<MeshFilter>();
  ASSERT_FALSE(Read(*filter, R"({"primitive": "Sphere"})"));
  // Reading the name is enough to fill in the mesh; the world is not stepped here.
  ASSERT_TRUE(filter->mesh);
  auto* r = o->AddComponent<MeshRenderer>();
  ASSERT_FALSE(Read(*r, R"({"material": "VoxelStatusAcid", "castShadows": false})"));
  ASSERT_TRUE(r->sharedMaterial());
  EXPECT_EQ(r->sharedMaterial()->shaderName(), "VoxelDissolve");
  // A material loaded by name is written back as that name, not as its contents, so the output can
  // be read in again.
  EXPECT_EQ(WriteComponentFields(*r)["material"], "VoxelStatusAcid");
  // A material may also be given inline. Three colour numbers are enough, and alpha then comes out
  // as 1.
  ASSERT_FALSE(Read(*r, R"({"material": {"shader": "Unlit", "colors": {"_Color": [0, 1, 0]}}})"));
  EXPECT_EQ(r->sharedMaterial()->color(), Color(0, 1, 0, 1));
  auto* ps = o->AddComponent<ParticleSystem>();
  ASSERT_FALSE(Read(*ps, R"({"simulationSpace": "World", "bursts": [{"time": 0, "count": 30}], "startSpeed": [1, 3]})"));
  EXPECT_EQ(ps->simulationSpace, ParticleSimulationSpace::World);
  ASSERT_EQ(ps->bursts.size(), 1u);
  EXPECT_EQ(ps->bursts[0].count, 30);
  auto* light = o->AddComponent<Light>();
  ASSERT_FALSE(Read(*light, R"({"shadows": "Hard", "intensity": 0.5})"));
  EXPECT_EQ(light->shadows, LightShadows::Hard);
}

TEST_F(RenderFieldsTest, BadRenderFieldsAreReportedNotApplied) {
  GameObject* o = GameObject::Create("X");
  auto* r = o->AddComponent<MeshRenderer>();
  // Both forms can fail: a name that is not found, and an inline material with an unknown shader.
  EXPECT_TRUE(Read(*r, R"({"material": "NoSuchMaterial"})"));
  EXPECT_TRUE(Read(*r, R"({"material": {"shader": "Nope"}})"));
  auto* cam = o->AddComponent<Camera>();
  EXPECT_TRUE(Read(*cam, R"({"clearFlags": "Sometimes"})"));
  auto* filter = o->AddComponent<MeshFilter>();
  LogCapture log;
  // The result is left unchecked because this mistake is looked for in the log, with the mesh
  // staying null.
  Read(*filter, R"({"primitive": "Teapot"})");
  EXPECT_TRUE(log.Contains("MeshFilter: unknown primitive \"Teapot\""));
  EXPECT_FALSE(filter->mesh);
}

TEST_F(RenderFieldsTest, SceneLightingHoldsTheLookWhileEnabled) {
  GameObject* o = GameObject::Create("Lighting");
  auto* lighting = o->AddComponent<SceneLighting>();
  ASSERT_FALSE(Read(*lighting, R"({"fog": false, "skyTopColor": [0, 0, 0.5, 1]})"));
  lighting->Apply();
  EXPECT_FALSE(RenderSettings::fog);
  EXPECT_EQ(RenderSettings::skyTopColor, Color(0, 0, 0.5f, 1));
  // Deactivating the object must by itself undo Apply: fog is on again with no further call.
  o->SetActive(false);
  EXPECT_TRUE(RenderSettings::fog);
}

}  // namespace RenderTest
