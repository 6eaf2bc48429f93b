#include "ActingFixture.h"

#include "engine/core/Log.h"
#include "items/ProjectilesAction.h"
#include "ragdoll/ActionDragDoll.h"

namespace {

using namespace ActingTests;
using Orvik::Action::ProjectilesAction;
using Orvik::Data::Projectiles_Type;
using Orvik::Ragdoll::AttackType;

using AITest = ActingTest;

// With auto attack off and no item search the doll stands still and picks nobody.
TEST_F(AITest, WithoutOrdersTheDollDoesNothing) {
  GameDoll a = SpawnGame(Vector3(0));
  GameDoll b = SpawnGame(Vector3(2, 0, 0));
  Run(2.0f);
  EXPECT_FALSE(a.ai->targetDoll);
  EXPECT_FALSE(a.ai->targetItem);
  EXPECT_TRUE(a.move->IsStopped());
  EXPECT_TRUE(b.move->IsStopped());
  EXPECT_FALSE(a.ai->IsAttacking());
}

// Two dolls on auto attack, no third near: each goes for the other, walks up and starts its
// rounds once within reach.
TEST_F(AITest, TwoDollsOnAutoAttackChooseEachOtherAndCloseIn) {
  GameDoll a = SpawnGame(Vector3(-1.5f, 0, 0), 90);
  GameDoll b = SpawnGame(Vector3(1.5f, 0, 0), -90);
  Run(1.0f);
  a.controller->SetAutoAttack();
  b.controller->SetAutoAttack();
  a.ai->Decide();
  b.ai->Decide();
  EXPECT_GT(a.move->localVelocity.x, 0) << "a walks toward b";
  EXPECT_LT(b.move->localVelocity.x, 0) << "b walks toward a";
  bool attacked = false;
  Run(6.0f, [&] { attacked = attacked || (a.ai->IsAttacking() && b.ai->IsAttacking()); });
  EXPECT_TRUE(attacked);
  EXPECT_LT(glm::distance(a.position(), b.position()), a.ai->radiusNoneWeapon + 0.5f);
}

// How far a doll fights from follows what it holds.
TEST_F(AITest, AttackRadiusFollowsTheHeldItem) {
  struct Case {
    const char* what;
    ItemType type;
    bool launcher;
    Projectiles_Type shot;
    float hitRange;
    AttackType attack;
    float radius;  // <0: the doll's own radius for that type
  } cases[] = {
      {"fists", ItemType::None, false, Projectiles_Type::None, 0, AttackType::NoneWeapon, -1},
      {"blade without a blade part", ItemType::Stabbing, false, Projectiles_Type::None, 0, AttackType::Stabbing, -1},
      {"pistol", ItemType::Firearm, true, Projectiles_Type::Bullet, 30, AttackType::Firearm, -1},
      {"flame thrower", ItemType::Firearm, true, Projectiles_Type::Flame, 6, AttackType::Firearm, 6},
      {"acid gun", ItemType::Firearm, true, Projectiles_Type::Acid, 5, AttackType::Firearm, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDoll a = SpawnGame(Vector3(0));
    GameDoll b = SpawnGame(Vector3(20, 0, 0));
    Run(0.2f);
    DraggerItem* item = nullptr;
    if (c.type != ItemType::None) {
      item = SpawnItem(a.position() + Vector3(0, 0.3f, 0), c.type);
      if (c.launcher) {
        auto* gun = item->gameObject()->AddComponent<ProjectilesAction>();
        gun->projectiles_Type = c.shot;
        gun->hit_range = c.hitRange;
      }
      a.equipment->SetCanClaim();
      Run(0.3f);
      ASSERT_TRUE(a.equipment->HasWeapon());
    }
    a.controller->SetAutoAttack();
    a.ai->Decide();
    EXPECT_EQ(a.ai->currentAttackType, c.attack);
    const float own = c.attack == AttackType::NoneWeapon ? a.ai->radiusNoneWeapon
                      : c.attack == AttackType::Stabbing ? a.ai->radiusStabbing
                                                         : a.ai->radiusFirearm;
    EXPECT_FLOAT_EQ(a.ai->attackRadius, c.radius < 0 ? own : c.radius);
    World::Destroy(a.root);
    World::Destroy(b.root);
    if (item) World::Destroy(item->gameObject());
    Run(0.1f);
  }
}

// A doll that lies on the floor never starts a round, however near its target.
TEST_F(AITest, AFallenDollNeverStartsAnAttack) {
  GameDoll a = SpawnGame(Vector3(0));
  GameDoll b = SpawnGame(Vector3(0.8f * a.ai->radiusNoneWeapon, 0, 0));
  Run(1.0f);
  a.controller->GetActionDragDoll()->ragdoll->SetFreeFall(true);
  a.controller->GetActionDragDoll()->autoGetUp = false;
  a.controller->SetAutoAttack();
  Run(2.0f);
  EXPECT_EQ(a.ai->targetDoll.Get(), b.controller);
  EXPECT_FALSE(a.ai->IsAttacking());
}

// A target that walks out of reach ends the round at the next decision and is followed.
TEST_F(AITest, ATargetOutOfReachEndsTheRoundAndIsFollowed) {
  GameDoll a = SpawnGame(Vector3(0), 90);
  GameDoll b = SpawnGame(Vector3(0.8f * a.ai->radiusNoneWeapon, 0, 0), -90);
  Run(1.0f);
  a.controller->SetAutoAttack();
  a.ai->Decide();
  ASSERT_TRUE(a.ai->IsAttacking());
  b.move->rig->transform().SetPosition(b.position() + Vector3(5, 0, 0));
  a.ai->Decide();
  EXPECT_FALSE(a.ai->IsAttacking());
  EXPECT_GT(a.move->localVelocity.x, 0.9f * a.move->moveSpeed);
}

// No controller above: the mind reports it and stays off.
TEST_F(AITest, WithoutAControllerTheMindStaysOff) {
  Engine::LogCapture capture;
  GameObject* loose = GameObject::Create("Loose");
  auto* ai = loose->AddComponent<RagdollAI>();
  Run(0.1f);
  EXPECT_FALSE(ai->enabled());
  EXPECT_TRUE(capture.Contains("RagdollController not found!"));
}

}  // namespace

