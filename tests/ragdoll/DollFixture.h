#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ragdoll/RagdollFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/HumanBones.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "ragdoll/DraggerDoll.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ragdoll/RagdollController.h"

namespace DollTests {

using namespace Engine;
using Orvik::Action::ActionDragDoll;
using Orvik::Action::DraggerDoll;
using Orvik::Controller::Break_Path;
using Orvik::Controller::RagdollController;
using Orvik::Helper::RagdollAttachBone;

// The ragdoll tests' floor and time, the effect registry, and a doll put together as the game's
// templates put one together: a controller over the capsule doll, its posture next to the
// ragdoll, and an attachment on every physical bone. Time runs as the game runs it.
class DollTest : public RagdollTests::RagdollTest {
 protected:
  void SetUp() override {
    RagdollTest::SetUp();
    Templates::Instantiate("services");
  }

  struct Doll {
    RagdollController* controller = nullptr;
    ActionDragDoll* posture = nullptr;
    RagdollAnimator* ragdoll = nullptr;
    RagdollAttachBone* Attach(HumanBone b) const {
      const RagdollBone* bone = ragdoll->FindBone(int(b));
      GameObject* a = bone ? bone->object->Find("Attach") : nullptr;
      return a ? a->GetComponent<RagdollAttachBone>() : nullptr;
    }
    GameObject* Bone(HumanBone b) const { return ragdoll->FindBone(int(b))->object.Get(); }
  };

  // `configure` sees every attachment before the doll's first frame.
  template <typename F>
  Doll Spawn(F&& configure, const Vector3& at = Vector3(0)) {
    Doll d;
    GameObject* root = GameObject::Create("Doll");
    root->transform().SetPosition(at);
    d.controller = root->AddComponent<RagdollController>();
    GameObject* body = Templates::Instantiate("capsule_doll", root, at, Quaternion(1, 0, 0, 0));
    d.ragdoll = body->GetComponent<RagdollAnimator>();
    d.posture = body->AddComponent<ActionDragDoll>();
    d.posture->ragdoll = d.ragdoll;
    d.posture->rtBalancePoint = body->Find("Pelvis");
    for (auto* b : body->GetComponentsInChildren<RigidBody>(true)) {
      GameObject* bone = b->gameObject();
      if (HumanBones::Find(bone->name()) < 0) continue;
      GameObject* a = GameObject::Create("Attach", bone);
      auto* attach = a->AddComponent<RagdollAttachBone>();
      attach->actionDragDoll = d.posture;
      attach->target = GameObject::Create("Model", a);
      attach->break_Type = Break_Path::None;
      attach->is_dead_if_break = bone->name() == "Head";
      configure(*attach);
      d.posture->ragdollAttachBones.emplace_back(attach);
    }
    return d;
  }
  Doll Spawn() {
    return Spawn([](RagdollAttachBone&) {});
  }

  // Frames until `done` holds, at most `seconds`; whether it came to hold.
  template <typename F>
  static bool RunUntil(float seconds, F&& done) {
    const double end = Time::time() + seconds;
    while (Time::time() < end - 1e-6) {
      World::Get().Step(1.0f / 60.0f);
      if (done()) return true;
    }
    return false;
  }
  // Runs until the doll is set up and its attachments have found their neighbours.
  static void Settle(const Doll& d) {
    Run(0.1f);
    ASSERT_TRUE(d.posture->Initialized());
    Run(0.5f);
  }
  static float Pelvis(const Doll& d) { return d.ragdoll->FindBone(int(HumanBone::Pelvis))->body->position().y; }
};

}  // namespace DollTests
