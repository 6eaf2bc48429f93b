/*
 * Shared ground for the physics tests: a fixture that resets the world and the physics settings
 * around a test, helpers that build simple static and dynamic objects and move time on, and a
 * component that logs collision and trigger callbacks as text. A test places its objects, attaches
 * a Recorder where it wants to listen, steps the world, and then compares the log or the objects'
 * state. The helpers hand out raw pointers, which must not be used after the world is reset.
 */
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace PhysicsTests {

using namespace Engine;

// A fresh world per test; the physics system itself lives on between tests.
class PhysicsTest : public ::testing::Test {
 protected:
  // Settings are reset as well as the world because they are static: a layer pair switched off in
  // one test would otherwise still be off in the next.
  void SetUp() override {
    World::Get().Reset();
    Physics::ResetSettings();
  }
  void TearDown() override {
    World::Get().Reset();
    Physics::ResetSettings();
  }

  static void Steps(int n) {
    for (int i = 0; i < n; ++i) World::Get().Step(Time::fixedDeltaTime);
  }
  // Rounds to the nearest whole step, since a plain cast could lose one: a quotient of 49.9999
  // must give 50 steps, not 49.
  static void Seconds(float s) { Steps(static_cast<int>(std::lround(s / Time::fixedDeltaTime))); }

  // Has a collider but no RigidBody, which is what makes it static.
  static GameObject* StaticBox(const std::string& name, const Vector3& pos, const Vector3& size) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(pos);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
  }
  // Centred at y -0.5 and 1 thick, so the top face lies exactly at y 0 and heights in tests read
  // as heights above the floor.
  static GameObject* Floor() { return StaticBox("Floor", Vector3(0, -0.5f, 0), Vector3(100, 1, 100)); }

  static RigidBody* DynamicBox(const std::string& name, const Vector3& pos, const Vector3& size = Vector3(1),
                               float mass = 1.0f) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(pos);
    o->AddComponent<BoxCollider>()->SetSize(size);
    auto* rb = o->AddComponent<RigidBody>();
    rb->SetMass(mass);
    return rb;
  }
  static RigidBody* Ball(const std::string& name, const Vector3& pos, float radius = 0.5f, float mass = 1.0f) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(pos);
    o->AddComponent<SphereCollider>()->SetRadius(radius);
    auto* rb = o->AddComponent<RigidBody>();
    rb->SetMass(mass);
    return rb;
  }
};

// Writes down every contact and trigger event its object receives.
class Recorder : public Component {
 public:
  std::vector<std::string> events;
  // Copies of the collisions, one for each "enter" entry in events and in the same order, for
  // tests that need more than the name.
  std::vector<Collision> enters;
  void OnCollisionEnter(const Collision& c) override {
    events.push_back("enter " + c.gameObject->name());
    enters.push_back(c);
  }
  void OnCollisionStay(const Collision& c) override { Note("stay " + c.gameObject->name()); }
  void OnCollisionExit(const Collision& c) override { events.push_back("exit " + c.gameObject->name()); }
  void OnTriggerEnter(Collider& c) override { events.push_back("trigger enter " + c.gameObject()->name()); }
  void OnTriggerStay(Collider& c) override { Note("trigger stay " + c.gameObject()->name()); }
  void OnTriggerExit(Collider& c) override { events.push_back("trigger exit " + c.gameObject()->name()); }

  // Runs of the same stay event are kept as one entry so sequences read as
  // enter, stay, exit.
  void Note(const std::string& e) {
    // Looks at the last entry alone, so stays from two objects that alternate are all written:
    // stay A, stay B, stay A.
    if (events.empty() || events.back() != e) events.push_back(e);
  }
};

}  // namespace PhysicsTests
