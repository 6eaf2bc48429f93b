#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/LayerGame.h"
#include "destruction/VoxelDestructAction.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "items/ChangeBulletColor.h"
#include "items/DraggerItem.h"
#include "items/ExplosiveAction.h"
#include "items/GravityGun.h"
#include "items/ProjectileData.h"
#include "items/ProjectilesAction.h"
#include "items/YonduProjectile.h"

using namespace Engine;
using Orvik::Action::DraggerItem;
using Orvik::Action::ProjectilesAction;
using Orvik::Data::ProjectileData;
using Orvik::Data::Projectiles_Type;
using Orvik::Utils::LayerGame;

namespace {

// The shipped weapon templates in a closed box room with no sandbox around them: projectiles
// hang under no container, which is what a bare scene gives them.
class FirearmsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Get().Reset();
    Templates::ClearCache();
    Physics::ResetSettings();
    Time::Reset();
    Time::timeScale = 1;
    Room();
  }
  void TearDown() override { World::Get().Reset(); }

  static void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) World::Get().Step(dt);
  }
  static GameObject* Slab(const char* name, const Vector3& pos, const Vector3& size, int layer) {
    GameObject* o = GameObject::Create(name);
    o->SetLayer(layer);
    o->transform().SetPosition(pos);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
  }
  static void Room() {
    Slab("Floor", Vector3(0, -0.5f, 0), Vector3(40, 1, 40), LayerGame::Floor);
    Slab("Ceiling", Vector3(0, 10.5f, 0), Vector3(40, 1, 40), LayerGame::Wall_Ceil);
    Slab("WallN", Vector3(0, 5, 20.5f), Vector3(40, 10, 1), LayerGame::Wall_Ceil);
    Slab("WallS", Vector3(0, 5, -20.5f), Vector3(40, 10, 1), LayerGame::Wall_Ceil);
    Slab("WallE", Vector3(20.5f, 5, 0), Vector3(1, 10, 40), LayerGame::Wall_Ceil);
    Slab("WallW", Vector3(-20.5f, 5, 0), Vector3(1, 10, 40), LayerGame::Wall_Ceil);
  }
  // A weapon held still at `pos`, pointing along +Z (as a hand would hold it while aiming).
  static ProjectilesAction* Gun(const std::string& templ, const Vector3& pos = Vector3(0, 1.5f, 0)) {
    GameObject* o = Templates::Instantiate(templ, nullptr, pos, Quaternion(1, 0, 0, 0));
    EXPECT_NE(o, nullptr) << templ;
    if (!o) return nullptr;
    auto* body = o->GetComponent<RigidBody>();
    body->SetUseGravity(false);
    body->SetConstraints(RigidbodyConstraints::FreezeAll);
    return o->GetComponentInChildren<ProjectilesAction>(true);
  }
  static std::vector<ProjectileData*> Flying() {
    std::vector<ProjectileData*> out;
    World::Get().ForEachObject([&](GameObject& o) {
      if (auto* p = o.GetComponent<ProjectileData>(); p && !o.isPendingDestroy()) out.push_back(p);
    });
    return out;
  }
};

// Automatic fire empties a magazine of bullet_max + 1 shots, one every time_delay, then waits
// time_recharge beyond the last interval before the next magazine.
TEST_F(FirearmsTest, AutoFireGivesAMagazineThenPausesForTheRecharge) {
  struct Case {
    int bullet_max;
    float time_delay, time_recharge;
  } cases[] = {{3, 0.1f, 0.5f}, {0, 0.2f, 0.3f}, {5, 0.06f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bullet_max);
    ProjectilesAction* gun = Gun("firearm_pistol");
    gun->bullet_max = c.bullet_max;
    gun->time_delay = c.time_delay;
    gun->time_recharge = c.time_recharge;
    gun->time_reload_bullet = 0;
    Frames(1);
    gun->IsAutoFire = true;
    std::vector<double> shots;
    for (int i = 0; i < 250; ++i) {
      const int before = gun->ShotCount();
      Frames(1);
      if (gun->ShotCount() > before) shots.push_back(Time::time());
    }
    // The frame that reaches the interval only counts it; the shot comes on the next one.
    const double dt = 0.02, slack = 2 * dt + 1e-3;
    const size_t magazine = static_cast<size_t>(c.bullet_max) + 1;
    ASSERT_GT(shots.size(), 2 * magazine + 1);
    for (size_t i = 1; i < shots.size(); ++i) {
      const double expected = i % magazine == 0 ? c.time_delay + c.time_recharge : c.time_delay;
      EXPECT_GE(shots[i] - shots[i - 1], expected - 1e-3) << "shot " << i;
      EXPECT_LE(shots[i] - shots[i - 1], expected + slack) << "shot " << i;
    }
    World::Destroy(gun->gameObject());
    Frames(1);
  }
}

// What one projectile carries: the full damage on a single shot, 0.7 of it under automatic
// fire, and 0.7 of that again for each pellet of a spread shot.
TEST_F(FirearmsTest, ShotDamageFollowsFireModeAndPellets) {
  struct Case {
    const char* weapon;
    bool autoFire;
    int pellets;
    float factor;
  } cases[] = {{"firearm_pistol", false, 1, 1.0f},
               {"firearm_pistol", true, 1, 0.7f},
               {"firearm_shotgun", false, 5, 0.7f},
               {"firearm_shotgun", true, 5, 0.7f * 0.7f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.weapon) + (c.autoFire ? " auto" : " single"));
    ProjectilesAction* gun = Gun(c.weapon);
    gun->number_bullet_spawn = c.pellets;
    gun->time_reload_bullet = 0;
    gun->time_delay = 10;  // one shot of automatic fire, then a long wait
    Frames(1);
    gun->current_time = gun->time_delay;
    if (c.autoFire) gun->IsAutoFire = true;
    else gun->ShootOnce(0);
    Frames(2);
    const auto flying = Flying();
    ASSERT_EQ(static_cast<int>(flying.size()), c.pellets);
    for (ProjectileData* p : flying) {
      EXPECT_NEAR(p->voxelDestructAction->damage_action, gun->damage * c.factor, 1e-4f);
      EXPECT_GT(glm::length(p->rigidbodyProjectile->velocity()), 10.0f) << "launched";
    }
    World::Destroy(gun->gameObject());
    for (ProjectileData* p : flying) World::Destroy(p->gameObject());
    Frames(1);
  }
}

// The trigger's switches: auto aim holds automatic fire on whatever the finger does; a doll
// that takes the weapon fires with a scattered aim; dropping it stops both.
TEST_F(FirearmsTest, AutoAimAndEquipSwitchAutomaticFire) {
  ProjectilesAction* gun = Gun("firearm_rifle");
  Frames(1);
  gun->SetAutoAim();
  EXPECT_TRUE(gun->Auto_Aim());
  EXPECT_TRUE(gun->IsAutoFire);
  gun->IsAutoFire = false;  // the aiming finger lifts
  EXPECT_TRUE(gun->IsAutoFire) << "auto aim keeps it on";
  gun->SetAutoAim();
  EXPECT_FALSE(gun->IsAutoFire);

  gun->SetAutoFireWhenEquip(true);
  EXPECT_TRUE(gun->IsAutoFire);
  EXPECT_TRUE(gun->random_pos_muzzle);
  gun->SetTakeOffEquip();
  EXPECT_FALSE(gun->IsAutoFire);
  EXPECT_FALSE(gun->random_pos_muzzle);
  EXPECT_EQ(gun->rigidbodyItem->constraints(), RigidbodyConstraints::None);
}

// The adjustable properties reach the weapon and what it fires.
TEST_F(FirearmsTest, PropertyChangesScaleTheWeaponAndItsShots) {
  ProjectilesAction* gun = Gun("firearm_pistol");
  Frames(1);
  auto* property = gun->GetItemProperty();
  ASSERT_NE(property, nullptr);
  EXPECT_FLOAT_EQ(property->bullet_speed_value, gun->speed_projectile);
  EXPECT_FLOAT_EQ(property->weight_value, gun->rigidbodyItem->mass());
  property->onValueChange(Orvik::Data::Type_Change::Bullet_speed, 150, 0);
  EXPECT_FLOAT_EQ(gun->speed_projectile, 150);
  property->onValueChange(Orvik::Data::Type_Change::Weight, 3, 0);
  EXPECT_FLOAT_EQ(gun->rigidbodyItem->mass(), 3);
  property->onValueChange(Orvik::Data::Type_Change::Size, 1.5f, 0);
  EXPECT_FLOAT_EQ(gun->transform().localScale().x, 1.5f);
  property->onValueChange(Orvik::Data::Type_Change::Bullet_size, 2, 0);
  gun->time_reload_bullet = 0;
  gun->ShootOnce(0);
  Frames(2);
  const auto flying = Flying();
  ASSERT_EQ(flying.size(), 1u);
  EXPECT_FLOAT_EQ(flying[0]->transform().localScale().x, 2.0f);

  gun->hit_range = 0;
  gun->projectile_mass = 0.02f;
  gun->speed_projectile = 10;
  EXPECT_FLOAT_EQ(gun->CalculateForceProjectile(), 0.02f * 0.5f * 100 / 1) << "a range of 0 counts as 1";
  EXPECT_FLOAT_EQ(gun->hit_range, 1);
}

// Holding the trigger for a minute: everything each weapon spawns has a life and a cap, so the
// scene is no fuller after sixty seconds than after ten.
TEST_F(FirearmsTest, HoldingFireForAMinuteKeepsTheSceneBounded) {
  std::vector<ProjectilesAction*> guns;
  const char* weapons[] = {"firearm_rifle", "firearm_shotgun", "firearm_flamethrower", "firearm_bouncing_gun",
                           "firearm_pistol"};
  float x = -4;
  for (const char* w : weapons) {
    ProjectilesAction* g = Gun(w, Vector3(x, 1.2f, -15));
    x += 2;
    g->time_reload_bullet = 0;
    guns.push_back(g);
  }
  Frames(1);
  for (auto* g : guns) g->IsAutoFire = true;
  size_t most10 = 0, most60 = 0;
  int shots10 = 0;
  for (int i = 0; i < 3000; ++i) {  // 60 s at 50 frames a second
    Frames(1);
    const size_t n = World::Get().objectCount();
    (i < 500 ? most10 : most60) = std::max(i < 500 ? most10 : most60, n);
    if (i == 499)
      for (auto* g : guns) shots10 += g->ShotCount();
    for (auto* g : guns) {
      ASSERT_LE(g->ProjectilesAlive(), g->max_projectiles);
      ASSERT_LE(g->CartouchesAlive(), g->max_cartouches);
      ASSERT_LE(g->MuzzleFxAlive(), g->max_muzzle_fx);
    }
    ASSERT_LE(ProjectileData::HitImpactsAlive(), ProjectileData::max_hit_impacts);
  }
  int shots60 = 0;
  for (auto* g : guns) shots60 += g->ShotCount();
  EXPECT_GT(shots60, 5 * shots10) << "they kept firing";
  // A leak of one piece per shot would add thousands; the caps only let the peak wander a little.
  EXPECT_LE(static_cast<double>(most60), 1.1 * static_cast<double>(most10)) << "after ten seconds the count stops growing";
}

// A bullet from the fastest weapon crosses a limb-thin body in a fraction of one physics step;
// it is struck all the same, and a thin wall stops it.
TEST_F(FirearmsTest, TheFastestBulletNeverCrossesALimbOrAWallUnseen) {
  ProjectilesAction* sniper = Gun("firearm_sniper", Vector3(0, 1.5f, 0));
  Frames(1);
  float fastest = 0;
  for (const char* w : {"firearm_pistol", "firearm_rifle", "firearm_shotgun", "firearm_bow", "firearm_sniper"}) {
    GameObject* o = Templates::Instantiate(w, nullptr, Vector3(0, -50, 0), Quaternion(1, 0, 0, 0));
    auto* g = o->GetComponentInChildren<ProjectilesAction>(true);
    fastest = std::max(fastest, g->CalculateForceProjectile() / g->projectile_mass);
    World::Destroy(o);
  }
  Frames(1);
  EXPECT_FLOAT_EQ(fastest, sniper->CalculateForceProjectile() / sniper->projectile_mass);
  ASSERT_GT(fastest * Time::fixedDeltaTime, 1.0f) << "over a metre a step: it would tunnel";

  // Limb-thin targets at distances that fall anywhere inside a step.
  for (float z : {2.3f, 3.1f, 4.45f, 5.9f}) {
    SCOPED_TRACE(z);
    GameObject* limb = Slab("Limb", Vector3(0, sniper->GetMuzzlePos().y, z), Vector3(0.12f, 0.12f, 0.08f),
                            LayerGame::Ragdoll_path);
    limb->AddComponent<RigidBody>()->SetKinematic(true);
    Frames(1);
    sniper->current_time = sniper->time_delay;
    sniper->time_reload_bullet = 0;
    sniper->ShootOnce(0);
    Frames(2);
    auto flying = Flying();
    ASSERT_EQ(flying.size(), 1u);
    Engine::Ref<ProjectileData> shot(flying[0]);
    Frames(10);
    ASSERT_TRUE(shot) << "still flying or resting";
    EXPECT_EQ(shot->HitCount(), 1) << "struck once";
    EXPECT_LT(shot->transform().position().z, z + 0.5f) << "and it did not fly on through";
    World::Destroy(shot->gameObject());
    World::Destroy(limb);
    Frames(1);
  }

  GameObject* wall = Slab("ThinWall", Vector3(0, 1.5f, 6), Vector3(4, 4, 0.05f), LayerGame::Wall_Ceil);
  Frames(1);
  sniper->current_time = sniper->time_delay;
  sniper->ShootOnce(0);
  Frames(30);
  for (ProjectileData* p : Flying()) EXPECT_LT(p->transform().position().z, wall->transform().position().z);
}

// An angled shot is thrown with its lifted sight line as the launch velocity, and flies the
// path calPosInTime predicts from it.
TEST_F(FirearmsTest, AnAngledShotFliesThePredictedCurve) {
  ProjectilesAction* bow = Gun("firearm_bow", Vector3(0, 1.0f, -18));
  ASSERT_TRUE(bow->bulletHasAngle);
  Frames(1);
  bow->time_reload_bullet = 0;
  bow->current_time = bow->time_delay;
  bow->ShootOnce(0);
  Frames(2);
  auto flying = Flying();
  ASSERT_EQ(flying.size(), 1u);
  RigidBody* arrow = flying[0]->rigidbodyProjectile.Get();
  const Vector3 start = arrow->position();
  const Vector3 vo = arrow->velocity();
  EXPECT_GT(vo.y, 0) << "lifted by bulletAngle";
  EXPECT_NEAR(std::atan2(vo.y, vo.z), glm::radians(flying[0]->bulletAngle), 0.01f);
  Frames(25);
  const Vector3 predicted = ProjectileData::calPosInTime(vo, 25 * Time::fixedDeltaTime, start);
  EXPECT_LT(glm::distance(arrow->position(), predicted), 0.05f * glm::length(predicted - start));
}

// Contacts with other bullets leave no effect; a bouncing ball never leaves one; otherwise the
// effect listed for the other object's tag, or none when the tag has no record.
TEST_F(FirearmsTest, ContactEffectsFollowTheTagOfWhatWasHit) {
  struct Case {
    const char* otherTag;
    Projectiles_Type type;
    bool effect;
  } cases[] = {{"Untagged", Projectiles_Type::Bullet, true},
               {"bullet", Projectiles_Type::Bullet, false},
               {"Untagged", Projectiles_Type::Bound, false},
               {"paper", Projectiles_Type::Bullet, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.otherTag);
    GameObject* shot = Templates::Instantiate("projectile_bullet", nullptr, Vector3(0, 2, 0), Quaternion(1, 0, 0, 0));
    auto* data = shot->GetComponent<ProjectileData>();
    data->projectiles_Type = c.type;
    GameObject* other = GameObject::Create("Other");
    other->SetTag(c.otherTag);
    const int before = ProjectileData::HitImpactsAlive();
    Collision hit;
    hit.gameObject = other;
    hit.contacts.push_back(ContactPoint{Vector3(0, 2, 0.1f), Vector3(0, 0, -1)});
    hit.relativeVelocity = Vector3(0, 0, -50);
    data->OnCollisionEnter(hit);
    EXPECT_EQ(ProjectileData::HitImpactsAlive() - before, c.effect ? 1 : 0);
    EXPECT_EQ(data->hitImpact.empty(), !c.effect);
    World::Destroy(shot);
    World::Destroy(other);
    Frames(1);
  }
}

// The returning arrow: ignores the "no target" vector, flies out at `speed`, comes back at
// `returnSpeed`, and rests on the weapon again.
TEST_F(FirearmsTest, TheReturningArrowFliesOutAndComesBackToRest) {
  ProjectilesAction* gun = Gun("firearm_yondu", Vector3(0, 1.5f, 0));
  Frames(2);
  GameObject* arrowObj = gun->projectileObject.Get();
  ASSERT_NE(arrowObj, nullptr);
  auto* arrow = arrowObj->GetComponent<Orvik::Data::YonduProjectile>();
  ASSERT_NE(arrow, nullptr);
  EXPECT_TRUE(arrow->was_origin);
  const float inf = std::numeric_limits<float>::infinity();
  arrow->SetTarget(Vector3(-inf, -inf, -inf));
  EXPECT_FALSE(arrow->target.has_value());

  gun->time_reload_bullet = 0;
  gun->SetPositionToShoot(gun->GetMuzzlePos() + Vector3(0, 0, 4));
  gun->ShootOnce(0);
  Frames(2);
  EXPECT_FALSE(arrowObj->IsChildOf(gun->gameObject())) << "off the weapon";
  float farthest = 0;
  bool cameBack = false;
  for (int i = 0; i < 100; ++i) {
    Frames(1);
    farthest = std::max(farthest, glm::distance(arrowObj->transform().position(), arrow->originTras->transform().position()));
    if (farthest > 3 && arrow->was_origin && !arrow->returning) {
      cameBack = true;
      break;
    }
  }
  EXPECT_GT(farthest, 3.5f);
  EXPECT_TRUE(cameBack);
  EXPECT_TRUE(arrowObj->IsChildOf(gun->gameObject())) << "back on the weapon";
}

// A bouncing ball starts at 0.7 of its size; each floor or wall contact multiplies it by the
// next factor (0.8, 0.9, 1.0, ...) with a new colour; other contacts change nothing.
TEST_F(FirearmsTest, TheBouncingBallGrowsAndRecoloursOnFloorAndWallContacts) {
  GameObject* ball = Templates::Instantiate("projectile_ball", nullptr, Vector3(0, 3, 0), Quaternion(1, 0, 0, 0));
  auto* colour = ball->GetComponent<Orvik::Data::ChangeBulletColor>();
  ASSERT_NE(colour, nullptr);
  ASSERT_TRUE(colour->material);
  const float base = 0.2f;
  float expected = base * 0.7f;
  EXPECT_NEAR(ball->transform().localScale().x, expected, 1e-5f);
  GameObject* floor = World::Get().activeScene().Find("Floor");
  GameObject* crate = GameObject::Create("Crate");
  crate->SetLayer(LayerGame::Item);
  struct Step {
    GameObject* other;
    float factor;
  } steps[] = {{floor, 0.8f}, {crate, 1}, {floor, 0.9f}, {floor, 1.0f}, {floor, 1.1f}};
  for (const Step& s : steps) {
    const Color before = colour->material->GetColor("_Color");
    Collision hit;
    hit.gameObject = s.other;
    colour->OnCollisionEnter(hit);
    expected *= s.factor;
    EXPECT_NEAR(ball->transform().localScale().x, expected, 1e-5f);
    if (s.other == floor) {
      EXPECT_NE(colour->material->GetColor("_Color"), before);
    }
  }
}

// The gravity shot takes the item it meets, holds it where the weapon points while the trigger
// is held, and throws it when let go.
TEST_F(FirearmsTest, TheGravityShotHoldsAnItemWhileTheTriggerIsHeldAndThrowsItOnRelease) {
  ProjectilesAction* gun = Gun("firearm_gravity_gun", Vector3(0, 0.35f, 0));
  GameObject* crate = Templates::Instantiate("crate", nullptr, Vector3(0, 0.3f, 3), Quaternion(1, 0, 0, 0));
  ASSERT_NE(crate, nullptr);
  Frames(2);
  gun->time_reload_bullet = 0;
  gun->IsAutoFire = true;
  for (int i = 0; i < 40 && !gun->is_active_hold; ++i) Frames(1);
  ASSERT_TRUE(gun->is_active_hold);
  Frames(20);
  const Vector3 held = crate->transform().position();
  EXPECT_GT(held.y, 0.2f) << "not dropped";
  // Turning the weapon swings the holder and the crate with it.
  gun->gameObject()->transform().SetRotation(Euler(0, 40, 0));
  Frames(10);
  EXPECT_GT(crate->transform().position().x, held.x + 0.5f);
  EXPECT_GT(crate->transform().position().y, 0.2f);
  float lerpSpeed = 0;
  World::Get().ForEachObject([&](GameObject& o) {
    if (auto* g = o.GetComponent<Orvik::Data::GravityGun>(); g && !g->draggerObj.empty()) lerpSpeed = g->lerpSpeed;
  });
  gun->IsAutoFire = false;
  Frames(1);
  EXPECT_FALSE(gun->is_active_hold);
  const Vector3 v = crate->GetComponent<RigidBody>()->velocity();
  ASSERT_GT(lerpSpeed, 0);
  EXPECT_NEAR(v.x, lerpSpeed / 10, 0.1f) << "thrown with lerpSpeed / 10";
  EXPECT_GT(v.y, lerpSpeed / 10 - 0.3f) << "less what one step of gravity took";
}

// A bullet that strikes an explosive set to go off when struck (spread near) sets it off; one
// that only reacts to blasts pushing it (spread none) is left alone.
TEST_F(FirearmsTest, ABulletSetsOffAnExplosiveThatSpreadsNearOnly) {
  using Orvik::Action::ExplosiveAction;
  using Orvik::Action::ExplosiveSpread;
  for (ExplosiveSpread spread : {ExplosiveSpread::near, ExplosiveSpread::none}) {
    SCOPED_TRACE(static_cast<int>(spread));
    ProjectilesAction* gun = Gun("firearm_pistol", Vector3(0, 0.5f, 0));
    GameObject* bomb = Slab("Bomb", Vector3(0, gun->GetMuzzlePos().y, 4), Vector3(0.4f), LayerGame::Item);
    bomb->SetTag("item");
    bomb->AddComponent<RigidBody>()->SetKinematic(true);
    auto* explosive = bomb->AddComponent<ExplosiveAction>();
    explosive->method = Orvik::Action::ExplosiveMethod::remote;
    explosive->explosiveSpread = spread;
    explosive->auto_destroy_bomb = false;  // left standing after it goes off, to be read below
    Frames(2);
    gun->time_reload_bullet = 0;
    gun->current_time = gun->time_delay;
    gun->ShootOnce(0);
    Frames(20);
    EXPECT_EQ(explosive->was_explosed, spread == ExplosiveSpread::near);
    World::Destroy(gun->gameObject());
    World::Destroy(bomb);
    Frames(10);
  }
}

}  // namespace
