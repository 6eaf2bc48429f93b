// Trap volumes against a real game doll: the hit reaches the doll's receiver through the bone
// that entered, and only that bone.
#include <gtest/gtest.h>

#include "engine/core/Templates.h"
#include "engine/physics/BoxCollider.h"
#include "items/TriggerTrapAction.h"
#include "ragdoll/DollFixture.h"

namespace {

using namespace Engine;
using Orvik::Helper::TriggerTrapAction;

class TrapOnDollTest : public DollTests::DollTest {};

// A trap dropped over a whole standing doll: every bone enters in the same step, the first one
// takes the machine damage (HP and voxels), the others are untouched; re-armed, the trap hits
// once more.
TEST_F(TrapOnDollTest, OnlyTheFirstBoneInATrapIsHit) {
  GameObject* doll = Templates::Instantiate("Doll_red", nullptr, Vector3(0), Euler(0, 180, 0));
  ASSERT_NE(doll, nullptr);
  auto* posture = doll->GetComponent<Orvik::Controller::RagdollController>()->GetActionDragDoll();
  Run(1.0f);
  ASSERT_TRUE(posture->Initialized());
  GameObject* o = GameObject::Create("Trap");
  o->transform().SetPosition(Vector3(0, -10, 0));
  auto* volume = o->AddComponent<BoxCollider>();
  volume->SetSize(Vector3(2, 3, 2));
  volume->SetTrigger(true);
  auto* trap = o->AddComponent<TriggerTrapAction>();
  trap->damage_action = 30;
  trap->direction_force = Vector3(0, -1, 0);
  Run(0.1f);

  auto hits = [&] {
    int n = 0;
    for (const auto& a : posture->ragdollAttachBones) n += a && a->hp_path < a->origin_hp;
    return n;
  };
  ASSERT_EQ(hits(), 0);
  o->transform().SetPosition(Vector3(0, 1, 0));
  Run(0.2f);
  EXPECT_TRUE(trap->is_active);
  EXPECT_EQ(hits(), 1) << "only the first bone in";
  Run(1.0f);
  EXPECT_EQ(hits(), 1) << "spent: bones moving about inside are not hit";
  trap->is_active = false;
  o->transform().SetPosition(Vector3(0, -10, 0));
  Run(0.2f);
  o->transform().SetPosition(Vector3(0, 1, 0));
  Run(0.2f);
  EXPECT_TRUE(trap->is_active);
  EXPECT_GE(hits(), 1);
  int lost = 0;
  for (const auto& a : posture->ragdollAttachBones)
    if (a) lost += static_cast<int>(a->origin_hp - a->hp_path);
  EXPECT_EQ(lost, 60) << "two hits of 30";
}

}  // namespace
