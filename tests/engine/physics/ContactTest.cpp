/*
 * Runs small scenes through the physics engine and checks what contacts do: friction and bounce as
 * motion, collision and trigger callbacks as logged events, and the layer matrix as whether a box
 * stays on the floor. A scene is built first, then advanced with Seconds or Steps, and read
 * afterwards, because poses and callbacks change during stepping. Recorder components keep the
 * events as strings, so one comparison covers both their kind and their order.
 */
#include "PhysicsFixture.h"

namespace PhysicsTests {

namespace {
// Static and dynamic friction share one value, so a test has a single coefficient to reckon with
// whether the body sticks or slides.
PhysicsMaterial Surface(float friction, float bounciness) {
  PhysicsMaterial m;
  m.dynamicFriction = m.staticFriction = friction;
  m.bounciness = bounciness;
  return m;
}
}  // namespace

struct FrictionCase {
  float friction;
};

class FrictionTest : public PhysicsTest, public ::testing::WithParamInterface<FrictionCase> {};

TEST_P(FrictionTest, SlidingBoxStopsAfterVSquaredOverTwoMuG) {
  const float mu = GetParam().friction;
  Floor()->GetComponent<BoxCollider>()->SetMaterial(Surface(mu, 0));
  RigidBody* box = DynamicBox("Box", Vector3(0, 0.5f, 0));
  box->GetComponent<BoxCollider>()->SetMaterial(Surface(mu, 0));
  // The box settles first, so the slide starts from a steady contact.
  Seconds(0.3f);
  box->SetVelocity(Vector3(4, 0, 0));
  Seconds(4.0f);
  // Braking at mu * g from 4 m/s takes 16 / 3.924 = 4.08 m for mu 0.2 and 1.36 m for mu 0.6. The
  // longer slide lasts 4 / 1.962 = 2.04 s, well inside the 4 s run.
  const float expected = 16.0f / (2.0f * mu * 9.81f);
  EXPECT_NEAR(box->transform().position().x, expected, expected * 0.1f);
  EXPECT_LT(std::abs(box->velocity().x), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Coefficients, FrictionTest, ::testing::Values(FrictionCase{0.2f}, FrictionCase{0.6f}));

struct BounceCase {
  float bounciness;
};

class BounceTest : public PhysicsTest, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(BounceTest, ReboundSpeedIsBouncinessTimesImpactSpeed) {
  const float e = GetParam().bounciness;
  Floor()->GetComponent<BoxCollider>()->SetMaterial(Surface(0.6f, e));
  RigidBody* ball = Ball("Ball", Vector3(0, 5, 0));
  ball->GetComponent<SphereCollider>()->SetMaterial(Surface(0.6f, e));
  float impact = 0, rebound = 0;
  for (int i = 0; i < 100; ++i) {
    const float before = ball->velocity().y;
    Steps(1);
    // In flight gravity only lowers this velocity, by about 0.2 m/s a step, so a rise of more than
    // 1 m/s marks a landing. That holds for bounciness 0 too, where the speed jumps from about -9
    // to 0. The impact == 0 condition keeps the first landing; later, weaker ones would overwrite
    // it.
    if (before < -1.0f && ball->velocity().y > before + 1.0f && impact == 0) {
      impact = -before;
      rebound = ball->velocity().y;
    }
  }
  // With no landing recorded both values stay 0 and the comparison below would pass without
  // testing anything.
  ASSERT_GT(impact, 8.0f);
  EXPECT_NEAR(rebound, e * impact, 0.6f);
}

INSTANTIATE_TEST_SUITE_P(Coefficients, BounceTest, ::testing::Values(BounceCase{0.0f}, BounceCase{0.5f}, BounceCase{0.9f}));

TEST_F(PhysicsTest, ContactEnterStayExitReachBothObjectsOnceInOrder) {
  GameObject* floor = Floor();
  auto* floorLog = floor->AddComponent<Recorder>();
  RigidBody* box = DynamicBox("Box", Vector3(0, 1.0f, 0));
  auto* boxLog = box->gameObject()->AddComponent<Recorder>();
  Seconds(1.0f);
  // Teleporting the box ends the contact. Two steps are enough to deliver the exit and too few for
  // it to fall back.
  box->transform().SetPosition(Vector3(0, 5, 0));
  Steps(2);
  EXPECT_EQ(boxLog->events, (std::vector<std::string>{"enter Floor", "stay Floor", "exit Floor"}));
  EXPECT_EQ(floorLog->events, (std::vector<std::string>{"enter Box", "stay Box", "exit Box"}));

  // A fatal assertion, because the next line indexes the list.
  ASSERT_EQ(boxLog->enters.size(), 1u);
  const Collision& hit = boxLog->enters[0];
  EXPECT_EQ(hit.gameObject, floor);
  // The floor has no body, so the box's record holds null here, while the floor's record names the
  // box.
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.collider, floor->GetComponent<BoxCollider>());
  ASSERT_GT(hit.contactCount(), 0);
  EXPECT_GT(hit.GetContact(0).normal.y, 0.99f);  // toward the box
  // The box falls 0.5 m and lands at about 3.1 m/s, so the floor's velocity relative to it is
  // about +3.1.
  EXPECT_GT(hit.relativeVelocity.y, 1.5f);        // the floor rises toward the falling box
  EXPECT_GT(hit.impulse.y, 0.0f);                 // the floor pushes the box up
  ASSERT_EQ(floorLog->enters.size(), 1u);
  // The same contact seen from the floor has its normal reversed.
  EXPECT_LT(floorLog->enters[0].GetContact(0).normal.y, -0.99f);
  EXPECT_EQ(floorLog->enters[0].rigidbody, box);
}

TEST_F(PhysicsTest, ChildColliderContactsReachTheBodyObjectToo) {
  Floor();
  RigidBody* body = DynamicBox("Body", Vector3(0, 3, 0), Vector3(0.5f));
  // The foot has a collider but no body of its own, so it counts among the parent body's colliders
  // and its contacts are logged on both objects. Everything lies on x = z = 0, which lets the body
  // balance on the foot.
  GameObject* foot = GameObject::Create("Foot", body->gameObject());
  foot->transform().SetLocalPosition(Vector3(0, -1, 0));
  foot->AddComponent<SphereCollider>()->SetRadius(0.25f);
  auto* bodyLog = body->gameObject()->AddComponent<Recorder>();
  auto* footLog = foot->AddComponent<Recorder>();
  Seconds(1.5f);
  ASSERT_FALSE(footLog->events.empty());
  EXPECT_EQ(footLog->events[0], "enter Floor");
  ASSERT_FALSE(bodyLog->events.empty());
  EXPECT_EQ(bodyLog->events[0], "enter Floor");
  EXPECT_EQ(body->colliders().size(), 2u);
  // The foot reached the floor first and holds the body up.
  EXPECT_NEAR(foot->transform().position().y, 0.25f, 0.03f);
}

TEST_F(PhysicsTest, TriggerEnterAndExitOnceInOrder) {
  GameObject* zone = StaticBox("Zone", Vector3(0, 5, 0), Vector3(2, 1, 2));
  zone->GetComponent<BoxCollider>()->SetTrigger(true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  RigidBody* ball = Ball("Ball", Vector3(0, 8, 0), 0.25f);
  auto* ballLog = ball->gameObject()->AddComponent<Recorder>();
  // The zone spans y 4.5 to 5.5. The ball's centre enters at 5.75 after about 0.68 s and leaves at
  // 4.25 after about 0.87 s, so the run covers the whole passage.
  Seconds(1.5f);
  EXPECT_LT(ball->transform().position().y, 3.0f);  // fell straight through
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"trigger enter Ball", "trigger stay Ball", "trigger exit Ball"}));
  EXPECT_EQ(ballLog->events, (std::vector<std::string>{"trigger enter Zone", "trigger stay Zone", "trigger exit Zone"}));
}

TEST_F(PhysicsTest, TriggerOnAMovingBodyFindsStaticSceneryButNotItsOwnBody) {
  StaticBox("Crate", Vector3(0, 0, 0), Vector3(1));
  RigidBody* sensor = Ball("Sensor", Vector3(0, 4, 0), 0.25f);
  GameObject* aura = GameObject::Create("Aura", sensor->gameObject());
  auto* auraCollider = aura->AddComponent<SphereCollider>();
  // Wider than the 0.25 ball it is attached to, so the log would name Sensor if a trigger reported
  // its own body.
  auraCollider->SetRadius(0.6f);
  auraCollider->SetTrigger(true);
  auto* log = aura->AddComponent<Recorder>();
  Seconds(1.5f);
  EXPECT_EQ(auraCollider->attachedRigidbody(), sensor);
  ASSERT_FALSE(log->events.empty());
  EXPECT_EQ(log->events[0], "trigger enter Crate");
  for (auto& e : log->events) EXPECT_EQ(e.find("Sensor"), std::string::npos) << e;
}

// Destroys its victim from inside the collision callback, while events of the same contact may
// still be due to the victim's own components. The pointer is cleared afterwards so that a later
// contact cannot destroy the object twice.
class DestroyOnContact : public Component {
 public:
  GameObject* victim = nullptr;
  int calls = 0;
  void OnCollisionEnter(const Collision&) override {
    ++calls;
    if (victim) World::Get().DestroyImmediate(victim);
    victim = nullptr;
  }
};

TEST_F(PhysicsTest, ObjectsDestroyedDuringDispatchAreSkipped) {
  GameObject* floor = Floor();
  auto* killer = floor->AddComponent<DestroyOnContact>();
  RigidBody* box = DynamicBox("Box", Vector3(0, 0.55f, 0));
  // Gives the box a listener of its own, so the dispatch has a receiver that disappears midway.
  box->gameObject()->AddComponent<Recorder>();
  killer->victim = box->gameObject();
  Seconds(0.5f);
  EXPECT_EQ(killer->calls, 1);
  EXPECT_EQ(World::Get().activeScene().Find("Box"), nullptr);
  Seconds(0.5f);  // and the world goes on without it
  EXPECT_EQ(killer->calls, 1);
}

struct LayerCase {
  bool collide;
  bool restsOnFloor;
};

class LayerMatrixTest : public PhysicsTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerMatrixTest, MatrixDecidesContacts) {
  GameObject* floor = Floor();
  floor->SetLayer(6);
  RigidBody* box = DynamicBox("Box", Vector3(0, 1, 0));
  box->gameObject()->SetLayer(8);
  Physics::SetLayerCollision(6, 8, GetParam().collide);
  // Set as (6, 8) and read as (8, 6): the matrix is symmetric.
  EXPECT_EQ(Physics::GetLayerCollision(8, 6), GetParam().collide);
  Seconds(1.0f);
  // A resting box has its centre at 0.5, while one that passes through has fallen about 4.9 m by
  // now. The 0.4 threshold separates the two.
  EXPECT_EQ(box->transform().position().y > 0.4f, GetParam().restsOnFloor);
}

INSTANTIATE_TEST_SUITE_P(Matrix, LayerMatrixTest, ::testing::Values(LayerCase{true, true}, LayerCase{false, false}));

TEST_F(PhysicsTest, LayerChangedAtRunTimeTakesEffect) {
  GameObject* floor = Floor();
  floor->SetLayer(6);
  Physics::SetLayerCollision(6, 9, false);
  RigidBody* box = DynamicBox("Box", Vector3(0, 0.5f, 0));
  Seconds(0.5f);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
  // Layers 6 and 9 were already set to ignore each other, so this change alone must end a contact
  // that is holding the box up.
  box->gameObject()->SetLayer(9);
  Seconds(0.5f);
  EXPECT_LT(box->transform().position().y, 0.0f);
}

}  // namespace PhysicsTests
