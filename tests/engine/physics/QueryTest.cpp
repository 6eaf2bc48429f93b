/*
 * Checks the scene queries of Physics: rays, sphere overlaps, and the bounds and closest points of
 * colliders. The ray tests share one row of boxes along +x and vary the mask, the trigger
 * handling, the length or the layers to see which box answers first. The remaining tests build
 * their own small scenes. No test here steps the world, so queries must see objects as soon as
 * they are created or moved.
 */
#include "PhysicsFixture.h"

namespace PhysicsTests {

class RayTest : public PhysicsTest {
 protected:
  void SetUp() override {
    // Must come first, because it resets the world that the boxes are then placed in.
    PhysicsTest::SetUp();
    // Three boxes along +x at 5, 10 and 15 m, on layers 1, 2 and 4, the middle one a body.
    nearBox = StaticBox("Near", Vector3(5, 0, 0), Vector3(1));
    nearBox->SetLayer(1);
    middle = DynamicBox("Middle", Vector3(10, 0, 0));
    // Keeps the body on the ray's line even if a test steps the world.
    middle->SetUseGravity(false);
    middle->gameObject()->SetLayer(2);
    farBox = StaticBox("Far", Vector3(15, 0, 0), Vector3(1));
    farBox->SetLayer(4);
    // Spans x 1.5 to 2.5, in front of the other boxes, so a ray that counts triggers meets it
    // first. It keeps the default layer.
    zone = StaticBox("Zone", Vector3(2, 0, 0), Vector3(1));
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
  }
  GameObject* nearBox = nullptr;
  RigidBody* middle = nullptr;
  GameObject* farBox = nullptr;
  GameObject* zone = nullptr;
};

TEST_F(RayTest, NearestHitWithPointNormalAndDistance) {
  RaycastHit hit;
  // The direction has length 2 on purpose: the distance must still come out in world units, 5 -
  // 0.5 = 4.5 to the near face, and not as 2.25 direction lengths.
  ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(2, 0, 0), &hit, Physics::Infinity, Physics::AllLayers,
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.gameObject, nearBox);
  EXPECT_EQ(hit.collider, nearBox->GetComponent<BoxCollider>());
  // The box is static, so there is no body to report.
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
}

// One ray along +x from the origin, with the name of the object it should hit first.
struct MaskCase {
  uint32_t mask;
  QueryTriggerInteraction triggers;
  float maxDistance;
  const char* expected;  // nullptr: no hit
};

// Joins the row of boxes with the parameter interface, so SetUp builds a new row for each case.
class RayMaskTest : public RayTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(RayMaskTest, MaskTriggersAndLength) {
  RaycastHit hit;
  const MaskCase& c = GetParam();
  const bool any = Physics::Raycast(Vector3(0), Vector3(1, 0, 0), &hit, c.maxDistance, c.mask, c.triggers);
  if (!c.expected) {
    EXPECT_FALSE(any);
    return;
  }
  // Stops here on a miss, since the next line reads through hit.gameObject.
  ASSERT_TRUE(any);
  EXPECT_EQ(hit.gameObject->name(), c.expected);
}

// Bit n of a mask stands for layer n. The third mask clears bits 0 and 1, so the ray passes Near
// and reaches Middle on layer 2. The fifth looks for Far alone but ends at 10, short of its face
// at 14.5, and the last asks for layer 3, where nothing stands. The index goes into the test name
// because names must be unique and both Far and None come from more than one source or could
// repeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayMaskTest,
    ::testing::Values(MaskCase{Physics::AllLayers, QueryTriggerInteraction::Collide, Physics::Infinity, "Zone"},
                      MaskCase{Physics::AllLayers, QueryTriggerInteraction::Ignore, Physics::Infinity, "Near"},
                      MaskCase{0xFFFFFFFFu & ~(1u << 1) & ~1u, QueryTriggerInteraction::Ignore, Physics::Infinity,
                               "Middle"},
                      MaskCase{1u << 4, QueryTriggerInteraction::Ignore, Physics::Infinity, "Far"},
                      MaskCase{1u << 4, QueryTriggerInteraction::Ignore, 10.0f, nullptr},
                      MaskCase{1u << 3, QueryTriggerInteraction::Collide, Physics::Infinity, nullptr}),
    [](const auto& info) { return std::to_string(info.index) + "_" + (info.param.expected ? info.param.expected : "None"); });

TEST_F(RayTest, RaycastAllReturnsEveryHitNearestFirst) {
  auto hits = Physics::RaycastAll(Vector3(0), Vector3(1, 0, 0), Physics::Infinity, Physics::AllLayers,
                                  QueryTriggerInteraction::Collide);
  // Three solid boxes and the trigger, which Collide lets in. The size is asserted first because
  // the lines below index up to 3.
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0].gameObject, zone);
  EXPECT_EQ(hits[1].gameObject, nearBox);
  EXPECT_EQ(hits[2].gameObject, middle->gameObject());
  EXPECT_EQ(hits[2].rigidbody, middle);
  EXPECT_EQ(hits[3].gameObject, farBox);
  EXPECT_NEAR(hits[3].distance, 14.5f, 1e-3f);
}

TEST_F(RayTest, MatrixDoesNotFilterQueriesButTheMaskDoes) {
  // Switches off contacts between layers 1 and 0. The ray must still hit Near on layer 1, because
  // a query goes by its own mask.
  Physics::SetLayerCollision(1, 0, false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(1, 0, 0), &hit, Physics::Infinity, Physics::LayerMask({1, 2}),
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.gameObject, nearBox);
  // Layers 1 and 2 give bits 2 + 4 = 6.
  EXPECT_EQ(Physics::LayerMask({1, 2}), 6u);
}

TEST_F(RayTest, DefaultMaskSkipsTheIgnoreRaycastLayer) {
  nearBox->SetLayer(Physics::IgnoreRaycastLayer());
  middle->gameObject()->SetLayer(Physics::IgnoreRaycastLayer());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(1, 0, 0), &hit, Physics::Infinity, Physics::DefaultRaycastLayers(),
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.gameObject, farBox);  // the middle body sits on that layer too
}

// The game names its ignore layer once; loading a scene's physics settings keeps it.
TEST_F(RayTest, TheIgnoreLayerOutlivesASceneLoad) {
  // Remembered so that the last line can put it back for the tests that follow.
  const int before = Physics::IgnoreRaycastLayer();
  Physics::SetIgnoreRaycastLayer(5);
  ASSERT_FALSE(Physics::ApplySceneSettings(nlohmann::json{{"gravity", {0, -9.81, 0}}}));
  EXPECT_EQ(Physics::IgnoreRaycastLayer(), 5);
  Physics::SetIgnoreRaycastLayer(before);
}

TEST_F(RayTest, RayFollowsAMovedBodyWithoutAStep) {
  // Brings the body's near face to 3 - 0.5 = 2.5, ahead of Near at 4.5. With no step in between,
  // the query itself has to pick up the new transform.
  middle->transform().SetPosition(Vector3(3, 0, 0));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(1, 0, 0), &hit, Physics::Infinity, Physics::AllLayers,
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.gameObject, middle->gameObject());
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
}

TEST_F(PhysicsTest, BadRaysAndSpheresFindNothing) {
  // The box lies straight below the ray origins, within 10 units, so a good ray down would hit it.
  // The misses therefore come from the bad argument: a zero direction, a NaN origin and a negative
  // length. The sphere is centred in the box and fails on its NaN radius.
  StaticBox("Box", Vector3(0), Vector3(1));
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0), 10.0f));
  EXPECT_FALSE(Physics::Raycast(Vector3(NAN, 5, 0), Vector3(0, -1, 0), 10.0f));
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), -1.0f));
  EXPECT_TRUE(Physics::OverlapSphere(Vector3(0), NAN).empty());
}

TEST_F(PhysicsTest, OverlapSphereReturnsTouchedCollidersByMask) {
  GameObject* a = StaticBox("A", Vector3(0, 0, 0), Vector3(1));
  RigidBody* b = Ball("B", Vector3(2.2f, 0, 0), 0.5f);
  b->SetUseGravity(false);
  b->gameObject()->SetLayer(5);
  StaticBox("Far", Vector3(10, 0, 0), Vector3(1));
  GameObject* t = StaticBox("Trigger", Vector3(0, 2, 0), Vector3(1));
  t->GetComponent<BoxCollider>()->SetTrigger(true);

  // The centre is on the edge of A. B's centre is about 1.77 away, less than the two radii
  // together (1.5 + 0.5), and the trigger's underside at y 1.5 is 1 away. Far begins 9 away and
  // stays out.
  auto all = Physics::OverlapSphere(Vector3(0.5f, 0.5f, 0), 1.5f);
  std::vector<std::string> names;
  for (Collider* c : all) names.push_back(c->gameObject()->name());
  // Sorted so that the comparison does not depend on the order in which the query returns
  // colliders.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "Trigger"}));

  auto masked = Physics::OverlapSphere(Vector3(0.5f, 0.5f, 0), 1.5f, 1u << 5);
  ASSERT_EQ(masked.size(), 1u);
  EXPECT_EQ(masked[0]->gameObject(), b->gameObject());
  EXPECT_EQ(masked[0]->attachedRigidbody(), b);

  // Without triggers A and B are left.
  auto solid = Physics::OverlapSphere(Vector3(0.5f, 0.5f, 0), 1.5f, Physics::AllLayers, QueryTriggerInteraction::Ignore);
  EXPECT_EQ(solid.size(), 2u);
  EXPECT_TRUE(Physics::CheckSphere(Vector3(0), 0.1f));
  // A's nearest face is at z 0.5, 4.5 from the centre, far beyond the radius.
  EXPECT_FALSE(Physics::CheckSphere(Vector3(0, 0, 5), 0.5f));
  (void)a;
}

TEST_F(PhysicsTest, ColliderBoundsAndClosestPoint) {
  GameObject* o = StaticBox("Box", Vector3(1, 2, 3), Vector3(2, 4, 6));
  // Scale multiplies the collider's size: 2 * 2 = 4 along x gives a half extent of 2, and a right
  // face at 1 + 2 = 3. Along y the size stays 4, with the top at 2 + 2 = 4.
  o->transform().SetLocalScale(Vector3(2, 1, 1));
  auto* box = o->GetComponent<BoxCollider>();
  const Bounds b = box->bounds();
  EXPECT_NEAR(b.extents.x, 2.0f, 1e-3f);
  EXPECT_NEAR(b.extents.y, 2.0f, 1e-3f);
  EXPECT_NEAR(b.center.z, 3.0f, 1e-4f);
  EXPECT_NEAR(box->ClosestPoint(Vector3(10, 2, 3)).x, 3.0f, 1e-4f);
  // A point inside is its own closest point and is not pushed out to the surface.
  EXPECT_EQ(box->ClosestPoint(Vector3(1, 2, 3)), Vector3(1, 2, 3));  // inside
  EXPECT_NEAR(box->ClosestPointOnBounds(Vector3(1, 10, 3)).y, 4.0f, 1e-3f);

  GameObject* s = GameObject::Create("Sphere");
  auto* sphere = s->AddComponent<SphereCollider>();
  sphere->SetRadius(1.0f);
  EXPECT_NEAR(glm::length(sphere->ClosestPoint(Vector3(0, 0, 5)) - Vector3(0, 0, 1)), 0.0f, 1e-5f);
  GameObject* c = GameObject::Create("Capsule");
  auto* capsule = c->AddComponent<CapsuleCollider>();
  capsule->SetRadius(0.5f);
  // The height includes both round caps, so the tip is at y 1.5 and the straight part runs from -1
  // to 1. The second point below, at y 0.5, is thus beside the straight part and lands on the side
  // at x 0.5.
  capsule->SetHeight(3.0f);
  EXPECT_NEAR(glm::length(capsule->ClosestPoint(Vector3(0, 5, 0)) - Vector3(0, 1.5f, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(capsule->ClosestPoint(Vector3(3, 0.5f, 0)) - Vector3(0.5f, 0.5f, 0)), 0.0f, 1e-5f);
}

}  // namespace PhysicsTests
