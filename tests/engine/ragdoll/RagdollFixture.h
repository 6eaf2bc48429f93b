/*
 * Gives the ragdoll tests a clean world with a floor, a way to spawn the doll, and a clock they
 * advance themselves. A test spawns a doll, calls Run to let physics and animation act, then
 * measures bones through the animator's lookup. World, physics settings and time scale are global,
 * so they are reset both before and after a test, and a test may call TearDown and SetUp itself
 * between cases.
 */
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/Animator.h"
#include "engine/ragdoll/HumanBones.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "engine/ragdoll/RagdollAnimator.h"

namespace RagdollTests {

using namespace Engine;

// A floor, the capsule doll, and time run as the game runs it: frames of 1/60 s at a time
// scale of 1.5 (0.025 s of game time a frame, physics in fixed steps of 0.02 s).
class RagdollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Get().Reset();
    Physics::ResetSettings();
    Time::timeScale = 1.5f;
    GameObject* floor = GameObject::Create("Floor");
    floor->SetLayer(6);
    // Half the 1 m thickness below zero puts the floor's top at y = 0, so bone heights read as
    // heights above the floor.
    floor->transform().SetPosition(Vector3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>()->SetSize(Vector3(200, 1, 200));
  }
  void TearDown() override {
    Time::timeScale = 1.0f;
    World::Get().Reset();
    Physics::ResetSettings();
  }

  static RagdollAnimator* SpawnDoll(const Vector3& at = Vector3(0), const Quaternion& rot = Quaternion(1, 0, 0, 0)) {
    GameObject* doll = Templates::Instantiate("capsule_doll", nullptr, at, rot);
    if (!doll) return nullptr;
    return doll->GetComponent<RagdollAnimator>();
  }

  // Game seconds, in frames; `each` runs after every frame.
  template <typename F>
  static void Run(float seconds, F&& each) {
    const double end = Time::time() + seconds;
    // Only whole frames run, so Run(0.02f) takes one frame of 0.025 s. The small tolerance keeps
    // rounding from adding an extra frame.
    while (Time::time() < end - 1e-6) {
      World::Get().Step(1.0f / 60.0f);
      each();
    }
  }
  static void Run(float seconds) {
    Run(seconds, [] {});
  }

  static RigidBody* Body(RagdollAnimator* r, HumanBone b) {
    const RagdollBone* bone = r->FindBone(int(b));
    return bone ? bone->body.Get() : nullptr;
  }
  static float MaxBoneSpeed(RagdollAnimator* r) {
    float s = 0;
    for (const auto& b : r->allBones())
      if (b.body) s = std::max(s, glm::length(b.body->velocity()));
    return s;
  }
  // Measures centres of mass, not surfaces; with no bodies it returns 1e9.
  static float LowestBone(RagdollAnimator* r) {
    float y = 1e9f;
    for (const auto& b : r->allBones())
      if (b.body) y = std::min(y, b.body->worldCenterOfMass().y);
    return y;
  }
  static float PelvisHeight(RagdollAnimator* r) { return Body(r, HumanBone::Pelvis)->position().y; }
};

}  // namespace RagdollTests
