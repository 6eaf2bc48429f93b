// Step time of our physics layer against plain Bullet stepping the same world in the same
// run: a pile of 1,000 boxes, and 20 hanging chains of 15 jointed doll-sized capsules.
// Both sides start from the same state and take the same fixed number of steps. Then the
// clearing of 2,000 fragment bodies in one frame.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"

namespace {

using namespace Engine;

constexpr float kDt = 0.02f;
constexpr int kSteps = 250;
constexpr int kPileSide = 10;  // 10 x 10 x 10 boxes
constexpr float kBox = 0.5f;
constexpr int kChains = 20;
constexpr int kLinks = 15;
constexpr float kLinkRadius = 0.04f;
constexpr float kLinkLength = 0.25f;

Vector3 PilePosition(int i) {
  const int x = i % kPileSide, z = (i / kPileSide) % kPileSide, y = i / (kPileSide * kPileSide);
  // A small stagger so the pile topples and keeps the solver busy.
  return Vector3((x - kPileSide / 2) * 0.55f + 0.05f * (y % 2), 0.3f + y * 0.55f, (z - kPileSide / 2) * 0.55f);
}

Vector3 LinkPosition(int chain, int link) {
  return Vector3(link * kLinkLength, 20.0f, chain * 0.5f);  // horizontal: they swing down
}

// ---------------------------------------------------------------- ours

void OursPile() {
  GameObject* floor = GameObject::Create("Floor");
  floor->transform().SetPosition(Vector3(0, -0.5f, 0));
  floor->AddComponent<BoxCollider>()->SetSize(Vector3(100, 1, 100));
  for (int i = 0; i < kPileSide * kPileSide * kPileSide; ++i) {
    GameObject* o = GameObject::Create("Box");
    o->transform().SetPosition(PilePosition(i));
    o->AddComponent<BoxCollider>()->SetSize(Vector3(kBox));
    o->AddComponent<RigidBody>();
  }
}

void OursChains() {
  for (int c = 0; c < kChains; ++c) {
    RigidBody* prev = nullptr;
    for (int l = 0; l < kLinks; ++l) {
      GameObject* o = GameObject::Create("Link");
      o->transform().SetPosition(LinkPosition(c, l));
      auto* cap = o->AddComponent<CapsuleCollider>();
      cap->SetDirection(0);
      cap->SetRadius(kLinkRadius);
      cap->SetHeight(kLinkLength);
      auto* rb = o->AddComponent<RigidBody>();
      rb->SetMass(0.5f);
      auto* j = o->AddComponent<CharacterJoint>();
      j->SetAnchor(Vector3(-kLinkLength * 0.5f, 0, 0));
      j->SetConnectedBody(prev);
      prev = rb;
    }
  }
}

template <void (*Build)()>
void BM_Ours(benchmark::State& state) {
  World& w = World::Get();
  w.Reset();
  Physics::ResetSettings();
  Build();
  w.Step(kDt);  // bodies enter the world
  PhysicsWorld::Get().ResetStats();
  for (auto _ : state) w.Step(kDt);
  // Inside the same steps: how much of our step time Bullet's own step took.
  const auto& st = PhysicsWorld::Get().stats();
  state.counters["bulletMs"] = st.bulletMs / st.steps;
  state.counters["oursMs"] = st.totalMs / st.steps;
  state.counters["overhead%"] = 100.0 * (st.totalMs - st.bulletMs) / st.bulletMs;
  // The two sides should end in the same state: compare the mean height of the bodies.
  double sum = 0;
  int n = 0;
  w.ForEachObject([&](GameObject& o) {
    if (auto* rb = o.GetComponent<RigidBody>()) {
      sum += rb->position().y;
      ++n;
    }
  });
  state.counters["meanY"] = n ? sum / n : 0;
  w.Reset();
}

// ---------------------------------------------------------------- plain Bullet

struct Plain {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;

  Plain() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_restitutionVelocityThreshold = 2.0f;
  }
  ~Plain() {
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  // Same settings as our bodies get: drag 0 / angular drag 0.05, sleep speed 0.1, friction
  // that multiplies to our averaged 0.6.
  btRigidBody* Add(btCollisionShape* shape, float mass, const btVector3& pos) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(pos);
    auto b = std::make_unique<btRigidBody>(info);
    const double keep = 1.0 / (1.0 + 0.05 * kDt);
    b->setDamping(0, static_cast<float>(1.0 - std::pow(keep, 1.0 / kDt)));
    b->setSleepingThresholds(0.1f, 0.1f);
    b->setFriction(std::sqrt(0.6f));
    world.addRigidBody(b.get());
    bodies.push_back(std::move(b));
    return bodies.back().get();
  }
};

void PlainPile(Plain& p) {
  p.shapes.push_back(std::make_unique<btBoxShape>(btVector3(50, 0.5f, 50)));
  p.Add(p.shapes.back().get(), 0, btVector3(0, -0.5f, 0));
  auto box = std::make_unique<btBoxShape>(btVector3(kBox * 0.5f, kBox * 0.5f, kBox * 0.5f));
  box->setMargin(0.04f);
  btCollisionShape* shape = box.get();
  p.shapes.push_back(std::move(box));
  for (int i = 0; i < kPileSide * kPileSide * kPileSide; ++i) {
    const Vector3 v = PilePosition(i);
    p.Add(shape, 1.0f, btVector3(v.x, v.y, v.z));
  }
}

void PlainChains(Plain& p) {
  p.shapes.push_back(std::make_unique<btCapsuleShapeX>(kLinkRadius, kLinkLength - 2 * kLinkRadius));
  btCollisionShape* shape = p.shapes.back().get();
  for (int c = 0; c < kChains; ++c) {
    btRigidBody* prev = nullptr;
    for (int l = 0; l < kLinks; ++l) {
      const Vector3 v = LinkPosition(c, l);
      btRigidBody* b = p.Add(shape, 0.5f, btVector3(v.x, v.y, v.z));
      btTransform fa = btTransform::getIdentity();
      fa.setOrigin(btVector3(-kLinkLength * 0.5f, 0, 0));
      btTransform fb = btTransform::getIdentity();
      if (prev) fb.setOrigin(btVector3(kLinkLength * 0.5f, 0, 0));
      else fb.setOrigin(btVector3(v.x - kLinkLength * 0.5f, v.y, v.z));
      btRigidBody& other = prev ? *prev : btTypedConstraint::getFixedBody();
      auto j = std::make_unique<btGeneric6DofSpring2Constraint>(*b, other, fa, fb, RO_XYZ);
      j->setLinearLowerLimit(btVector3(0, 0, 0));
      j->setLinearUpperLimit(btVector3(0, 0, 0));
      const float d = 0.017453292f;
      j->setAngularLowerLimit(btVector3(-20 * d, -40 * d, -40 * d));
      j->setAngularUpperLimit(btVector3(70 * d, 40 * d, 40 * d));
      for (int i = 3; i < 6; ++i) j->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, i);
      p.world.addConstraint(j.get(), true);
      p.joints.push_back(std::move(j));
      prev = b;
    }
  }
}

template <void (*Build)(Plain&)>
void BM_Plain(benchmark::State& state) {
  Plain p;
  Build(p);
  p.world.stepSimulation(kDt, 0, kDt);
  for (auto _ : state) p.world.stepSimulation(kDt, 0, kDt);
  double sum = 0;
  int n = 0;
  for (auto& b : p.bodies) {
    if (b->getInvMass() == 0) continue;
    sum += b->getCenterOfMassPosition().y();
    ++n;
  }
  state.counters["meanY"] = n ? sum / n : 0;
}

BENCHMARK(BM_Ours<OursPile>)->Name("PhysicsPile1000/ours")->Iterations(kSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain<PlainPile>)->Name("PhysicsPile1000/bullet")->Iterations(kSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours<OursChains>)->Name("PhysicsChains20x15/ours")->Iterations(kSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain<PlainChains>)->Name("PhysicsChains20x15/bullet")->Iterations(kSteps)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A voxel-like surface: a grid of n x n quads bent into a dome, about 2 n^2 triangles.
Engine::MeshPtr Dome(int n, float bulge) {
  auto m = std::make_shared<Engine::Mesh>();
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      const float u = x / float(n) - 0.5f, v = z / float(n) - 0.5f;
      m->vertices.push_back(Engine::Vector3(u, bulge * (0.5f - u * u - v * v), v));
    }
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
    }
  return m;
}

// Re-meshing after a hit: a new mesh on a moving body's convex collider and on a static
// triangle-mesh collider, measured to the point where Bullet holds the new shape.
void BM_MeshSwap(benchmark::State& state) {
  using namespace Engine;
  World& w = World::Get();
  w.Reset();
  const int n = static_cast<int>(state.range(0));
  const bool convex = state.range(1) != 0;
  MeshPtr meshes[2] = {Dome(n, 0.3f), Dome(n, 0.25f)};
  GameObject* o = GameObject::Create("Model");
  auto* mc = o->AddComponent<MeshCollider>();
  mc->SetConvex(convex);
  mc->SetMesh(meshes[0]);
  if (convex) o->AddComponent<RigidBody>()->SetUseGravity(false);
  w.Step(kDt);
  int i = 0;
  for (auto _ : state) {
    mc->SetMesh(meshes[++i & 1]);
    PhysicsWorld::Get().Sync();
  }
  state.counters["triangles"] = static_cast<double>(meshes[0]->triangleCount());
  w.Reset();
}
BENCHMARK(BM_MeshSwap)->Name("PhysicsMeshSwap/convexBody")->Args({40, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeshSwap)->Name("PhysicsMeshSwap/staticTriangles")->Args({40, 0})->Unit(benchmark::kMicrosecond);

}  // namespace

// Clearing debris: 2,000 fragment bodies (a box collider, a body, a cube mesh each) under one
// container, resting on a floor, all destroyed in one frame. The time is the destroy calls
// plus that frame's World::Step, which removes them at its end, less the frame's physics step
// (the debris is still there for it, as in any frame; reported as frame_physics_ms).
void BM_ClearFragments(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int count = static_cast<int>(state.range(0));
  World& w = World::Get();
  double physicsMs = 0;
  for (auto _ : state) {
    w.Reset();
    Physics::ResetSettings();
    GameObject* floor = GameObject::Create("Floor");
    floor->transform().SetPosition(Vector3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>()->SetSize(Vector3(100, 1, 100));
    GameObject* container = GameObject::Create("Container");
    std::vector<GameObject*> fragments;
    const int side = static_cast<int>(std::ceil(std::cbrt(static_cast<float>(count))));
    for (int i = 0; i < count; ++i) {
      GameObject* o = GameObject::Create("Fragment", container);
      o->transform().SetPosition(
          Vector3((i % side) * 0.3f, 0.1f + ((i / side) / side) * 0.3f, ((i / side) % side) * 0.3f));
      o->AddComponent<MeshFilter>()->mesh = Primitives::Cube(Color(0.8f, 0.3f, 0.2f, 1));
      o->AddComponent<MeshRenderer>();
      o->AddComponent<BoxCollider>()->SetSize(Vector3(0.2f));
      o->AddComponent<RigidBody>()->SetMass(0.1f);
      fragments.push_back(o);
    }
    for (int i = 0; i < 3; ++i) w.Step(kDt);
    const auto t0 = Clock::now();
    for (GameObject* o : fragments) World::Destroy(o);
    w.Step(kDt);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    state.SetIterationTime((ms - w.lastFrame().physicsMs) / 1000.0);
    physicsMs += w.lastFrame().physicsMs;
    if (!PhysicsWorld::Get().bodies().empty()) state.SkipWithError("bodies left after the clear");
  }
  state.counters["frame_physics_ms"] = physicsMs / static_cast<double>(state.iterations());
  w.Reset();
}
BENCHMARK(BM_ClearFragments)->Name("ClearFragments")->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
