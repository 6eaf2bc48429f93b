#pragma once
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "common/LayerGame.h"
#include "common/TagGame.h"
#include "common/vDamage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "engine/ragdoll/RagdollEventReceiver.h"
#include "items/DraggerItem.h"
#include "items/ExplosiveAction.h"
#include "ragdoll/DraggerDoll.h"

namespace ExplosiveTests {

using namespace Engine;
using Orvik::Action::DraggerItem;
using Orvik::Action::ExplosiveAction;
using Orvik::Action::ExplosiveMethod;
using Orvik::Action::ExplosiveSpread;
using Orvik::Action::vDamage;
using Orvik::Utils::LayerGame;
using Orvik::Utils::TagGame;

// Stands where a doll's damage receiver stands (the animator's event target) and keeps every
// explosion hit the doll's limbs report, as the limbs report them.
class BlastRecorder : public Component, public RagdollEventReceiver {
  ORVIK_COMPONENT(BlastRecorder)
 public:
  struct Hit {
    std::string doll, bone;
    vDamage damage;  // a copy: the two fields a copy resets are kept beside it
    Vector3 posSender{0};
    bool hitReaction = false;
    float force = 0, upwards = 0;
  };
  std::vector<Hit> hits;

  void RagdAnim_LimbContactBegin(LimbContactReporter&) override {}
  void RagdAnim_LimbContactEnd(LimbContactReporter&) override {}
  void RagdAnim_OnReciveDamageExplosive(LimbContactReporter& limb, const std::any& damage, float force,
                                        float upwards) override {
    const auto* d = std::any_cast<vDamage>(&damage);
    ASSERT_NE(d, nullptr) << "an explosion hands the limb the damage record";
    auto* bone = limb.LimbComponent<Orvik::Action::DraggerDoll>();
    hits.push_back({bone ? bone->ragdoll_id : "", limb.gameObject()->name(), *d, d->posSender, d->hitReaction, force,
                    upwards});
  }
};

// A floor, the game's services (effects, audio) and time at a scale of 1, advanced in frames.
class ExplosiveTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override {
    World::Get().Reset();
    Physics::ResetSettings();
    Time::timeScale = 1;
  }

  static void Fresh() {
    World::Get().Reset();
    Physics::ResetSettings();
    Time::Reset();
    Time::timeScale = 1;
    GameObject* floor = GameObject::Create("Floor");
    floor->SetLayer(LayerGame::Floor);
    floor->transform().SetPosition(Vector3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>()->SetSize(Vector3(60, 1, 60));
    Templates::Instantiate("services");
  }

  static void Run(float seconds, const std::function<void()>& each = {}) {
    const double end = Time::time() + seconds;
    while (Time::time() < end - 1e-6) {
      World::Get().Step(1.0f / 60.0f);
      if (each) each();
    }
  }

  // A floating ball that goes off only when told (remote) and stays after going off.
  static ExplosiveAction* Bomb(const Vector3& at, float force = 500, float r1 = 0.5f, float r2 = 2.0f) {
    GameObject* o = GameObject::Create("Bomb");
    o->transform().SetPosition(at);
    o->AddComponent<SphereCollider>()->SetRadius(0.1f);
    o->AddComponent<RigidBody>()->SetUseGravity(false);
    auto* e = o->AddComponent<ExplosiveAction>();
    e->method = ExplosiveMethod::remote;
    e->auto_destroy_bomb = false;
    e->explosionForce = force;
    e->minExplosionRadius = r1;
    e->maxExplosionRadius = r2;
    return e;
  }

  // A loose item of the sandbox: tagged, with its drag handle and a box body.
  static GameObject* Item(const std::string& name, const Vector3& at, float mass = 2, bool gravity = false) {
    GameObject* o = GameObject::Create(name);
    o->SetTag(TagGame::Item);
    o->SetLayer(LayerGame::Item);
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>()->SetSize(Vector3(0.4f));
    auto* body = o->AddComponent<RigidBody>();
    body->SetMass(mass);
    body->SetUseGravity(gravity);
    o->AddComponent<DraggerItem>();
    return o;
  }

  // The game's red doll, set up and standing, its limbs reporting blasts to a recorder.
  struct Doll {
    GameObject* root = nullptr;
    BlastRecorder* recorder = nullptr;
    std::vector<LimbContactReporter*> limbs() const { return root->GetComponentsInChildren<LimbContactReporter>(); }
  };
  static Doll SpawnDoll(const Vector3& at) {
    Doll d;
    d.root = Templates::Instantiate("Doll_red", nullptr, at, Euler(0, 180, 0));
    GameObject* target = GameObject::Create("Recorder");
    d.recorder = target->AddComponent<BlastRecorder>();
    return d;
  }
  // Once the dolls have stood up: their limbs' reports go to their recorders.
  static void Listen(const std::vector<Doll>& dolls) {
    for (const Doll& d : dolls)
      for (auto* r : d.root->GetComponentsInChildren<RagdollAnimator>()) r->eventTarget = d.recorder->gameObject();
  }
};

}  // namespace ExplosiveTests
