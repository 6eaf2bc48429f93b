/*
 * Tests colliders made from meshes, both as static triangles and as convex hulls on moving bodies,
 * and what happens when their shape changes while the simulation runs. Small helpers build the
 * meshes in code, so the expected resting height follows directly from their half size. The later
 * tests replace, edit or disable a collider between two runs and check that motion, support or
 * joint limits respond as they should.
 */
#include "PhysicsFixture.h"
#include "engine/physics/HingeJoint.h"

namespace PhysicsTests {

namespace {
// The three low bits of the index choose the sign on x, y and z, so vertex 5 (binary 101) is (+,
// -, +). The face table relies on this numbering.
MeshPtr CubeMesh(float half) {
  auto m = std::make_shared<Mesh>();
  for (int i = 0; i < 8; ++i)
    m->vertices.push_back(Vector3(i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half));
  const uint32_t faces[] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                            2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  m->indices.assign(std::begin(faces), std::end(faces));
  m->RecalculateBounds();
  return m;
}

MeshPtr Plane(float half) {
  auto m = std::make_shared<Mesh>();
  m->vertices = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
  // This winding makes both triangles face up, toward the ball; swapping two indices of a triangle
  // would turn it down.
  m->indices = {0, 2, 1, 0, 3, 2};
  return m;
}
}  // namespace

TEST_F(PhysicsTest, BallRestsOnAStaticTriangleMesh) {
  GameObject* ground = GameObject::Create("Ground");
  // With no RigidBody on the object the mesh stays static.
  ground->AddComponent<MeshCollider>()->SetMesh(Plane(20));
  RigidBody* ball = Ball("Ball", Vector3(0, 2, 0), 0.5f);
  Seconds(2.0f);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, ConvexMeshBodyLandsOnItsHull) {
  Floor();
  GameObject* o = GameObject::Create("Rock");
  o->transform().SetPosition(Vector3(0, 3, 0));
  auto* mc = o->AddComponent<MeshCollider>();
  mc->SetMesh(CubeMesh(0.4f));
  // Set before the body is added, so the body gets a hull from the start.
  mc->SetConvex(true);
  RigidBody* rb = o->AddComponent<RigidBody>();
  Seconds(2.0f);
  EXPECT_NEAR(rb->transform().position().y, 0.4f, 0.03f);
}

TEST_F(PhysicsTest, DenseConvexMeshIsReducedButKeepsItsSize) {
  // A voxel-style cube: each face a 10 x 10 grid of points, 600 of them in all.
  auto m = std::make_shared<Mesh>();
  for (int face = 0; face < 6; ++face)
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 10; ++j) {
        Vector3 p(0);
        // Two faces share an axis, one on each side: face 3 gives axis 1 at +0.5, the top. The
        // other two coordinates run from -0.5 to 0.5 in ninths, so edge and corner points appear
        // more than once.
        const int axis = face / 2;
        p[axis] = face % 2 ? 0.5f : -0.5f;
        p[(axis + 1) % 3] = -0.5f + i / 9.0f;
        p[(axis + 2) % 3] = -0.5f + j / 9.0f;
        m->vertices.push_back(p);
      }
  // These three points lie on one edge of the cube. The size checked below can therefore come only
  // from the full set of vertices, not from the triangles.
  m->indices = {0, 1, 2};
  Floor();
  GameObject* o = GameObject::Create("Block");
  o->transform().SetPosition(Vector3(0, 2, 0));
  auto* mc = o->AddComponent<MeshCollider>();
  mc->SetMesh(m);
  mc->SetConvex(true);
  RigidBody* rb = o->AddComponent<RigidBody>();
  Seconds(2.0f);
  EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.03f);
  // Reducing the points must not cut the corners: the hull still reaches half a metre from its
  // centre.
  EXPECT_NEAR(mc->bounds().extents.x, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, SwappingTheMeshMidFlightKeepsTheMotion) {
  Floor();
  // Two identical bodies; one changes its mesh in the air, the other is the reference.
  auto make = [](const std::string& name, float x) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(Vector3(x, 6, 0));
    auto* mc = o->AddComponent<MeshCollider>();
    mc->SetMesh(CubeMesh(0.5f));
    mc->SetConvex(true);
    auto* rb = o->AddComponent<RigidBody>();
    rb->SetVelocity(Vector3(1, 2, 0));
    return rb;
  };
  RigidBody* swapped = make("Swapped", 0);
  RigidBody* reference = make("Reference", 5);
  // Both bodies are still in the air, at about y = 6.16, when the mesh is swapped.
  Seconds(0.3f);
  auto* mc = swapped->GetComponent<MeshCollider>();
  MeshPtr smaller = CubeMesh(0.25f);
  mc->SetMesh(smaller);
  Steps(1);
  // If the swap rebuilt the body without its state, the velocity would differ from the reference
  // after this one step.
  EXPECT_NEAR(glm::length(swapped->velocity() - reference->velocity()), 0.0f, 1e-4f);
  EXPECT_NEAR(swapped->transform().position().y, reference->transform().position().y, 1e-4f);
  // Editing the mesh in place and bumping its version counts as a new mesh too.
  for (auto& v : smaller->vertices) v *= 0.8f;  // now half size 0.2
  // The collider still holds the same pointer, so the version is the only sign that the vertices
  // have changed.
  smaller->MarkChanged();
  Seconds(3.0f);
  EXPECT_NEAR(swapped->transform().position().y, 0.2f, 0.03f);
  EXPECT_NEAR(reference->transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, DisabledColliderStopsColliding) {
  GameObject* floor = Floor();
  RigidBody* box = DynamicBox("Box", Vector3(0, 0.5f, 0));
  Seconds(0.5f);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
  // Takes the support away from a box already at rest, which must start falling again: about 1.2 m
  // in the half second that follows.
  floor->GetComponent<BoxCollider>()->SetEnabled(false);
  Seconds(0.5f);
  EXPECT_LT(box->transform().position().y, 0.0f);
}

}  // namespace PhysicsTests

namespace PhysicsTests {

TEST_F(PhysicsTest, ReMeshedJointedBodyKeepsItsJointLimits) {
  GameObject* o = GameObject::Create("Flap");
  o->transform().SetPosition(Vector3(0, 5, 0));
  auto* mc = o->AddComponent<MeshCollider>();
  auto mesh = std::make_shared<Mesh>();
  // Refills the same mesh with a slab from minX to maxX and marks it changed, so the collider
  // rebuilds its hull without another SetMesh call.
  auto box = [&](float minX, float maxX) {
    mesh->vertices.clear();
    for (int i = 0; i < 8; ++i)
      mesh->vertices.push_back(Vector3(i & 1 ? maxX : minX, i & 2 ? 0.1f : -0.1f, i & 4 ? 0.5f : -0.5f));
    mesh->indices = {0, 1, 3};
    mesh->MarkChanged();
  };
  // The slab starts at x = 0, so the object's origin, where the hinge sits, is on its edge.
  box(0, 1);
  mc->SetMesh(mesh);
  mc->SetConvex(true);
  auto* rb = o->AddComponent<RigidBody>();
  rb->SetUseGravity(false);
  auto* hinge = o->AddComponent<HingeJoint>();
  hinge->axis = Vector3(0, 1, 0);
  hinge->useLimits = true;
  hinge->limits = {-45, 45};
  hinge->useMotor = true;
  hinge->motor = {90, 50};
  Seconds(1.5f);
  EXPECT_NEAR(std::abs(hinge->angle()), 45.0f, 3.0f);
  // The centre of mass moves from x = 0.5 to 0.25 while the flap is held at its limit. If the
  // rebuild took this pose as the new zero angle, the limits would shift by 45 degrees and the way
  // back would end near 0.
  box(0, 0.5f);  // carved: the centre of mass moves toward the hinge
  Seconds(0.2f);
  hinge->motor = {-90, 50};
  // The motor was changed by writing the field directly, so the joint is told to take up the new
  // value.
  hinge->Refresh();
  Seconds(2.5f);
  // Still the original range: it swings all the way to the other limit.
  const float yaw = EulerAngles(o->transform().rotation()).y;
  // Maps 0..360 to -180..180, so 315 becomes -45.
  const float wrapped = yaw > 180 ? yaw - 360 : yaw;
  EXPECT_NEAR(std::abs(wrapped), 45.0f, 3.0f);
  // The origin lies on the hinge, so it must not move, whatever the rebuild does to the centre of
  // mass.
  EXPECT_NEAR(glm::distance(o->transform().position(), Vector3(0, 5, 0)), 0.0f, 0.02f);
}

}  // namespace PhysicsTests
