/*
 * Checks the two ways physics is configured from JSON: component fields read through the registry,
 * and scene-wide settings applied in one call. Both readers return an empty optional on success
 * and an error otherwise, so the tests compare the result with nullopt or with the exact message.
 */
#include "PhysicsFixture.h"
#include "engine/core/Fields.h"
#include "engine/core/Layers.h"
#include "engine/physics/SpringJoint.h"

namespace PhysicsTests {

// Templates build bodies, colliders and joints through the registry from JSON.
TEST_F(PhysicsTest, TemplatesBuildPhysicsComponentsFromJson) {
  GameObject* o = GameObject::Create("Crate");
  o->transform().SetPosition(Vector3(0, 5, 0));
  // Follows the path of a template: look the type up by name, create it, attach it, then fill its
  // fields. The component is attached before reading, and the context names the object as root.
  auto make = [&](const char* type, const char* json) {
    const ComponentType* t = ComponentRegistry::Find(type);
    EXPECT_NE(t, nullptr) << type;
    Component* c = o->AddComponent(t->create());
    FieldReadContext ctx;
    ctx.file = "test";
    ctx.root = o;
    EXPECT_EQ(ReadComponentFields(*c, Json::parse(json), ctx), std::nullopt) << type;
    return c;
  };
  make("BoxCollider", R"({"size": [1, 2, 1], "center": [0, 1, 0], "material": {"bounciness": 0.5}})");
  auto* rb = static_cast<RigidBody*>(
      make("RigidBody", R"({"mass": 3, "drag": 0.5, "constraints": "FreezeRotation", "interpolation": "Interpolate"})"));
  make("SpringJoint", R"({"spring": 2000, "damper": 10, "maxDistance": 1, "autoConfigureConnectedAnchor": false})");

  EXPECT_EQ(rb->mass(), 3.0f);
  EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeRotation);
  EXPECT_EQ(o->GetComponent<SpringJoint>()->spring, 2000.0f);
  EXPECT_EQ(o->GetComponent<BoxCollider>()->material().bounciness, 0.5f);
  // Writing back turns the enum into its name again, so reading and writing use the same text.
  const Json dump = WriteComponentFields(*rb);
  EXPECT_EQ(dump["interpolation"], "Interpolate");
  EXPECT_EQ(dump["mass"], 3.0);

  // No step has run, so the new transform and shape must be pushed to the simulation before the
  // centre of mass is read. The object is at y = 5 and the box centre 1 above it, which gives 6 in
  // world space.
  Physics::SyncTransforms();
  // The box sits 1 m above the object's origin: the centre of mass follows it.
  EXPECT_NEAR(rb->centerOfMass().y, 1.0f, 1e-5f);
  EXPECT_NEAR(rb->worldCenterOfMass().y, 6.0f, 1e-5f);
}

TEST_F(PhysicsTest, SceneSettingsSetGravityAndTheMatrix) {
  Layers::SetName(12, "Item");
  const auto ok = Physics::ApplySceneSettings(Json::parse(
      R"({"gravity": [0, -5, 0], "bounceThreshold": 1, "ignoreLayerCollisions": [["Item", 8], [3, 3]]})"));
  EXPECT_EQ(ok, std::nullopt);
  EXPECT_EQ(Physics::gravity(), Vector3(0, -5, 0));
  EXPECT_FALSE(Physics::GetLayerCollision(8, 12));
  EXPECT_FALSE(Physics::GetLayerCollision(3, 3));
  EXPECT_TRUE(Physics::GetLayerCollision(12, 12));
  // Only bit 8 is cleared: layer 12 still meets the other 31 layers, itself included.
  EXPECT_EQ(Physics::GetLayerCollisionMask(12), ~(1u << 8));

  // A bad entry is reported by its zero-based position in the list.
  EXPECT_EQ(Physics::ApplySceneSettings(Json::parse(R"({"ignoreLayerCollisions": [["Nowhere", 1]]})")),
            "physics \"ignoreLayerCollisions\" entry 0 must be two layers (0..31 or layer names)");
  EXPECT_EQ(Physics::ApplySceneSettings(Json::parse(R"({"gravity": [0, 1]})")), "physics \"gravity\" must be [x, y, z]");
  EXPECT_EQ(Physics::ApplySceneSettings(Json::parse(R"({"gravty": [0, 1, 0]})")),
            "physics settings: unknown key \"gravty\"");
  // Every call starts from the defaults.
  EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
  // The pair ignored by the first call collides again, although the calls since then returned
  // errors.
  EXPECT_TRUE(Physics::GetLayerCollision(8, 12));
}

}  // namespace PhysicsTests
