#include <gtest/gtest.h>

#include "DollFixture.h"

#include <map>
#include <string>
#include <vector>

#include "common/EffectType.h"
#include "common/IgnitedByFire.h"
#include "common/vDamage.h"
#include "control/GameController.h"
#include "destruction/VoxelDestructAction.h"
#include "destruction/VoxelObject.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ragdoll/HumanBones.h"
#include "engine/ragdoll/LimbContactReporter.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/ActionRagdollDamageReciver.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ragdoll/RagdollController.h"
#include "ragdoll/TriggerStatusAction.h"

namespace {

using namespace Engine;
using Orvik::Action::VoxelDestructAction;
using Orvik::Action::vDamage;
using Orvik::Action::Receiver::ActionRagdollDamageReciver;
using Orvik::Controller::GameController;
using Orvik::Controller::RagdollController;
using Orvik::Data::Projectiles_Type;
using Orvik::Helper::Effect_Type;
using Orvik::Helper::RagdollAttachBone;

// The game's own dolls, standing on the ragdoll tests' floor, in a sandbox whose game
// controller holds the scene container and the status materials.
class DamageTest : public DollTests::DollTest {
 protected:
  void SetUp() override {
    DollTest::SetUp();
    Templates::Instantiate("sound_manager");
    container = GameObject::Create("Container");
    game = GameObject::Create("GameController")->AddComponent<GameController>();
    game->sceneContainer = container;
    game->lstMatStatus = {{Projectiles_Type::Flame, Material::Load("VoxelStatusFlame")},
                          {Projectiles_Type::Acid, Material::Load("VoxelStatusAcid")}};
  }

  struct GameDoll {
    RagdollController* controller = nullptr;
    ActionRagdollDamageReciver* receiver = nullptr;
    RagdollAnimator* ragdoll = nullptr;
    LimbContactReporter* Limb(HumanBone b) const {
      const RagdollBone* bone = ragdoll->FindBone(int(b));
      return bone ? bone->reporter.Get() : nullptr;
    }
    RagdollAttachBone* Part(HumanBone b) const {
      return RagdollAttachBone::GetByID(controller->GetRagdollId() + "_" + std::string(HumanBones::Name(b)));
    }
    VoxelDestruction::VoxelObject* Model(HumanBone b) const { return Part(b)->Model(); }
    float Hp(HumanBone b) const { return Part(b)->hp_path; }
    Vector3 At(HumanBone b) const { return ragdoll->FindBone(int(b))->body->worldCenterOfMass(); }
    bool Down() const { return ragdoll->isFreeFall(); }
  };

  // A doll standing at `x`, facing the -Z side, set up and settled.
  GameDoll SpawnDoll(float x = 0, const std::string& look = "Doll_red") {
    GameObject* o = Templates::Instantiate(look, container, Vector3(x, 0, 0), Euler(0, 180, 0));
    GameDoll d;
    d.controller = o->GetComponent<RagdollController>();
    d.receiver = o->GetComponentInChildren<ActionRagdollDamageReciver>();
    d.ragdoll = o->GetComponentInChildren<RagdollAnimator>();
    Run(1.0f);
    EXPECT_TRUE(d.controller->GetActionDragDoll()->Initialized());
    return d;
  }

  // What an item hurts with (its VoxelDestructAction's numbers).
  struct Numbers {
    float damage_action = 10;
    float damage_scale_hp = 1;
    float impact_power = 1;
    std::vector<Effect_Type> effect_Types;
  };

  // A box flying at `target` from `from` at `speed`, untouched by gravity.
  static GameObject* Throw(const Vector3& from, const Vector3& target, float speed, float mass,
                           const std::string& tag, const Numbers* numbers) {
    GameObject* o = GameObject::Create("Thrown");
    o->SetTag(tag);
    o->SetLayer(12);
    o->transform().SetPosition(from);
    o->AddComponent<BoxCollider>()->SetSize(Vector3(0.16f));
    auto* body = o->AddComponent<RigidBody>();
    body->SetMass(mass);
    body->SetUseGravity(false);
    if (numbers) {
      auto* a = o->AddComponent<VoxelDestructAction>();
      a->damage_action = numbers->damage_action;
      a->damage_scale_hp = numbers->damage_scale_hp;
      a->impact_power = numbers->impact_power;
      a->effect_Types = numbers->effect_Types;
    }
    body->SetVelocity(glm::normalize(target - from) * speed);
    return o;
  }

  static int BloodEffects(const std::string& colour = "") {
    int n = 0;
    World::Get().ForEachObject([&](GameObject& o) {
      if (!o.parent() && o.name().starts_with("Blood_impact_") && o.name().ends_with(colour) && o.activeSelf()) ++n;
    });
    return n;
  }

  GameObject* container = nullptr;
  GameController* game = nullptr;
};

// The contacts that begin on the object it sits on: which body struck it and how fast.
class StrikeLog : public Component {
 public:
  std::vector<std::pair<const GameObject*, float>> strikes;
  void OnCollisionEnter(const Collision& c) override {
    if (c.rigidbody) strikes.emplace_back(c.rigidbody->gameObject(), glm::length(c.relativeVelocity));
  }
};

// What one object thrown at the chest of a standing doll does, by the object's tag, mass,
// speed and damage numbers. Motion is half the mass times the speed squared; the tag sets the
// least motion that hurts (item 30, stabbing 15); the damage numbers turn motion into power.
struct ThrowCase {
  const char* name;
  const char* tag;
  float mass, speed;
  bool destructs;
  float damage, scaleHp;
  float hpLost;  // by the chest
  bool down;
  bool blood;
};

class ThrownAtTheChest : public DamageTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(ThrownAtTheChest, HurtsAsItsNumbersSay) {
  const ThrowCase& c = GetParam();
  GameDoll d = SpawnDoll();
  const Vector3 chest = d.At(HumanBone::Chest);
  const int bloodBefore = BloodEffects();
  const Numbers numbers{c.damage, c.scaleHp, 1, {}};
  Throw(chest + Vector3(0, 0, -0.45f), chest, c.speed, c.mass, c.tag, c.destructs ? &numbers : nullptr);
  int bloodSeen = 0;
  RunUntil(0.6f, [&] {
    bloodSeen = std::max(bloodSeen, BloodEffects() - bloodBefore);
    return false;
  });
  EXPECT_FLOAT_EQ(d.Hp(HumanBone::Chest), 100 - c.hpLost);
  EXPECT_EQ(d.Down(), c.down);
  EXPECT_EQ(bloodSeen > 0, c.blood);
  EXPECT_EQ(d.receiver->isGetDamage, c.down) << "only a reacting hit counts as one";
}

INSTANTIATE_TEST_SUITE_P(
    Damage, ThrownAtTheChest,
    ::testing::Values(
        // A plain box: however hard, no damage numbers means no harm.
        ThrowCase{"PlainBoxFast", "item", 4, 9, false, 0, 0, 0, false, false},
        // A blade without a damage figure deals 10 once its power passes the tag's least.
        ThrowCase{"BladeWithoutDamageDealsTen", "stabbing", 1, 8, true, 0, 1, 10, true, true},
        // Too slow for the tag: nothing at all.
        ThrowCase{"SlowBlade", "stabbing", 1, 4, true, 0, 1, 0, false, false},
        // A crate's numbers: a push bruises (HP and a little blood, no reaction) ...
        ThrowCase{"CrateBruises", "item", 4, 4.6f, true, 6, 0.5f, 6, false, true},
        // ... and a hard throw knocks the doll down.
        ThrowCase{"CrateKnocksDown", "item", 4, 8, true, 6, 0.5f, 6, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A gray doll bleeds gray.
TEST_F(DamageTest, AGrayDollBleedsGray) {
  GameDoll d = SpawnDoll(0, "Doll_green");
  const Numbers blade{20, 1, 1, {}};
  const Vector3 chest = d.At(HumanBone::Chest);
  Throw(chest + Vector3(0, 0, -0.45f), chest, 8, 1, "stabbing", &blade);
  int gray = 0, red = 0;
  RunUntil(0.5f, [&] {
    gray = std::max(gray, BloodEffects("_gray"));
    red = std::max(red, BloodEffects("_red"));
    return false;
  });
  EXPECT_LT(d.Hp(HumanBone::Chest), 100);
  EXPECT_GT(gray, 0);
  EXPECT_EQ(red, 0);
}

// A blade that leaves a forearm weak enough cuts it off: the forearm leaves the doll for the
// scene container, torn loose from the body, and the doll has lost that path and goes down.
TEST_F(DamageTest, ABladeCutsAWeakenedForearmOff) {
  GameDoll d = SpawnDoll();
  LimbContactReporter* arm = d.Limb(HumanBone::LowerArm_R);
  GameObject* armObject = arm->gameObject();
  const Numbers blade{95, 1, 1, {}};
  const Vector3 at = d.At(HumanBone::LowerArm_R);
  Throw(at + Vector3(0, 0, -0.3f), at, 8, 1, "stabbing", &blade);
  ASSERT_TRUE(RunUntil(0.5f, [&] { return armObject->parent() == container; }));
  EXPECT_TRUE(d.ragdoll->FindBone(int(HumanBone::LowerArm_R))->broken);
  EXPECT_TRUE(d.controller->HasBreakPath(Orvik::Controller::Break_Path::Elbow_R));
  EXPECT_TRUE(d.Part(HumanBone::LowerArm_R)->is_break);
  EXPECT_TRUE(d.Down());
}

// Reacting hits add up over one hit period: the first of two with motion 3 only nudges the
// doll (the fall budget goes from 15 to 12), the second takes it below 10 and knocks it down;
// after the quiet period the budget is whole again.
TEST_F(DamageTest, TwoSmallHitsNudgeThenKnockDown) {
  GameDoll d = SpawnDoll();
  const Numbers pellet{1, 1, 1, {}};
  // Motion 0.5 x 0.24 x 5^2 = 3.
  auto shoot = [&] {
    const Vector3 chest = d.At(HumanBone::Chest);
    Throw(chest + Vector3(0, 0, -0.3f), chest, 5, 0.24f, "bullet", &pellet);
  };
  shoot();
  Run(0.4f);
  EXPECT_NEAR(d.receiver->currentFallAtPower, 12, 0.3f);
  EXPECT_TRUE(d.receiver->isGetDamage);
  EXPECT_FALSE(d.Down()) << "nudged only";
  shoot();
  Run(0.4f);
  EXPECT_NEAR(d.receiver->currentFallAtPower, 9, 0.6f);
  EXPECT_TRUE(d.Down()) << "the second hit knocks it down";
  Run(d.receiver->timeRechange + 0.2f);
  EXPECT_FALSE(d.receiver->isGetDamage);
  EXPECT_FLOAT_EQ(d.receiver->currentFallAtPower, d.receiver->FallAtPower);
}

// Floor and walls hurt a doll only while it is dragged, limp and not getting up, by 1.5 times
// the speed its limb met them at; the floor's damage numbers then apply like an item's.
struct SlamCase {
  const char* name;
  bool dragged;
  float speed;
  bool hurt;
};

class SlammedIntoTheFloor : public DamageTest, public ::testing::WithParamInterface<SlamCase> {};

TEST_P(SlammedIntoTheFloor, MeasuresTheLimbSpeed) {
  const SlamCase& c = GetParam();
  GameDoll d = SpawnDoll();
  // A block of floor just under the right hand (clear of the leg), carrying the room's damage
  // numbers.
  GameObject* hand = d.Limb(HumanBone::LowerArm_R)->gameObject()->Find("Hand_R");
  ASSERT_NE(hand, nullptr);
  const Vector3 under = hand->transform().position() - Vector3(0, 0.1f + 0.4f, 0);
  GameObject* slab = GameObject::Create("Slab");
  slab->SetLayer(6);
  slab->transform().SetPosition(under);
  slab->AddComponent<BoxCollider>()->SetSize(Vector3(0.08f, 0.8f, 0.08f));
  auto* numbers = slab->AddComponent<VoxelDestructAction>();
  numbers->damage_action = 5;
  numbers->damage_scale_hp = 1;

  auto* posture = d.controller->GetActionDragDoll();
  posture->dragging = c.dragged;
  d.ragdoll->SetFreeFall(true);
  // The whole doll swung down at once, so the hand meets the block at the full speed.
  for (const auto& b : d.ragdoll->allBones())
    if (b.body) b.body->SetVelocity(Vector3(0, -c.speed, 0));
  auto* log = slab->AddComponent<StrikeLog>();
  Run(0.1f);
  // Each collider of the arm that struck the block reports the speed it met it at.
  float motion = 0;
  std::map<const GameObject*, int> strikes;
  for (auto [limb, speed] : log->strikes) {
    EXPECT_GT(speed, 0.8f * c.speed) << limb->name() << " met the block at close to the swing's speed";
    motion += 1.5f * speed;
    strikes[limb] += 1;
  }
  ASSERT_FALSE(strikes.empty());
  for (HumanBone b : {HumanBone::UpperArm_R, HumanBone::LowerArm_R}) {
    const int n = strikes[d.Limb(b)->gameObject()];
    EXPECT_FLOAT_EQ(d.Hp(b), c.hurt ? 100 - 5.0f * float(n) : 100) << HumanBones::Name(b);
  }
  if (c.hurt)
    EXPECT_NEAR(d.receiver->currentFallAtPower, 15 - motion, 1e-3f);
  else
    EXPECT_FLOAT_EQ(d.receiver->currentFallAtPower, 15);
}

INSTANTIATE_TEST_SUITE_P(Damage, SlammedIntoTheFloor,
                         ::testing::Values(SlamCase{"DraggedHard", true, 25, true},
                                           SlamCase{"DraggedGently", true, 15, false},
                                           SlamCase{"NotDragged", false, 25, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Piercing hits: the bone loses the damage; without `forceFall` a hit that does not tear the
// limb off leaves the doll standing; one that tears it off knocks the doll down, and the limb,
// re-parented under the scene container, lives on by itself. While such a hit is being
// processed (until the quiet period is over) contacts do nothing.
struct ArrowCase {
  const char* name;
  float damage, force;
  bool forceFall;
  bool down, torn;
};

class ArrowHit : public DamageTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowHit, FallsWhenItShouldAndTearsWhenStrongEnough) {
  const ArrowCase& c = GetParam();
  GameDoll d = SpawnDoll();
  LimbContactReporter* arm = d.Limb(HumanBone::LowerArm_L);
  GameObject* armObject = arm->gameObject();
  vDamage hit(static_cast<int>(c.damage));
  hit.hitPosition = d.At(HumanBone::LowerArm_L);
  hit.posSender = hit.hitPosition + Vector3(0, 0, -1);
  d.receiver->RagdAnim_OnReciveDamageArrow(*arm, hit, c.force, 1, c.forceFall);
  Run(0.3f);
  EXPECT_EQ(d.Down(), c.down);
  EXPECT_TRUE(d.receiver->isGettingDamageExplose);
  EXPECT_FLOAT_EQ(d.Hp(HumanBone::LowerArm_L), 100 - c.damage);
  EXPECT_EQ(armObject->parent() == container, c.torn);
  EXPECT_EQ(d.ragdoll->FindBone(int(HumanBone::LowerArm_L))->broken, c.torn);
  EXPECT_EQ(d.controller->HasBreakPath(Orvik::Controller::Break_Path::Elbow_L), c.torn);

  // A blade that would hurt does nothing now.
  const float chest = d.Hp(HumanBone::Chest);
  const Numbers blade{20, 1, 1, {}};
  const Vector3 at = d.At(HumanBone::Chest);
  Throw(at + Vector3(0, 0, -0.45f), at, 8, 1, "stabbing", &blade);
  Run(0.4f);
  EXPECT_FLOAT_EQ(d.Hp(HumanBone::Chest), chest) << "contacts are ignored while the hit is processed";

  // Once the hit period is over, blades hurt again, whether or not the doll fell.
  Run(d.receiver->timeRechange);
  EXPECT_FALSE(d.receiver->isGettingDamageExplose);
  if (!c.down) {
    const Vector3 again = d.At(HumanBone::Chest);
    Throw(again + Vector3(0, 0, -0.45f), again, 8, 1, "stabbing", &blade);
    Run(0.4f);
    EXPECT_LT(d.Hp(HumanBone::Chest), chest);
  }
}

INSTANTIATE_TEST_SUITE_P(Damage, ArrowHit,
                         ::testing::Values(ArrowCase{"Stands", 10, 1, false, false, false},
                                           ArrowCase{"ForcedFall", 10, 1, true, true, false},
                                           ArrowCase{"TearsOff", 10, 1000, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An explosion hit on a crowded sandbox (four dolls or more) breaks at most 5 pieces off the
// part instead of 10, and always knocks the doll down.
TEST_F(DamageTest, ACrowdedSandboxHalvesTheFragmentsOfAnExplosionHit) {
  for (int dolls : {1, 4}) {
    SCOPED_TRACE(dolls);
    std::vector<GameDoll> all;
    for (int i = 0; i < dolls; ++i) all.push_back(SpawnDoll(float(i) * 1.5f + float(dolls) * 10));
    game->count_doll = dolls;
    GameDoll& d = all.front();
    VoxelDestruction::VoxelObject* head = d.Model(HumanBone::Head);
    const int before = head->GetTotalFragmentActive();
    ASSERT_GT(before, 10);
    vDamage blast(100);
    blast.hitPosition = d.At(HumanBone::Head);
    blast.posSender = blast.hitPosition + Vector3(0, 0, -2);
    d.receiver->RagdAnim_OnReciveDamageExplosive(*d.Limb(HumanBone::Head), blast, 1, 1);
    Run(0.5f);
    EXPECT_EQ(before - head->GetTotalFragmentActive(), dolls >= 4 ? 5 : 10);
    EXPECT_TRUE(d.Down());
    EXPECT_EQ(d.receiver->currentFallAtPower, 0);
  }
}

// Something that hurts while it touches (a saw's teeth) drains the limb once a second, one
// routine per damaging object, and knocks the doll down once the drain has used up its fall
// budget; it stops the moment the object is gone.
TEST_F(DamageTest, DamageOverTimeLastsAsLongAsTheContact) {
  GameDoll d = SpawnDoll();
  GameObject* teeth = GameObject::Create("Teeth");
  teeth->SetLayer(12);
  teeth->SetTag("stabbing");
  teeth->transform().SetPosition(d.At(HumanBone::LowerLeg_L) + Vector3(0, 0, -0.08f));
  teeth->AddComponent<BoxCollider>()->SetSize(Vector3(0.12f));
  teeth->AddComponent<RigidBody>()->SetKinematic(true);
  auto* saw = teeth->AddComponent<VoxelDestructAction>();
  saw->damage_action = 5;
  saw->damage_per_sec = true;
  ASSERT_TRUE(RunUntil(0.5f, [&] { return d.Hp(HumanBone::LowerLeg_L) < 100; }));
  EXPECT_EQ(d.receiver->damagePerSecRunning(), 1);
  Run(2.2f);
  const float hp = d.Hp(HumanBone::LowerLeg_L);
  EXPECT_FLOAT_EQ(hp, 85) << "three passes a second apart";
  EXPECT_TRUE(d.Down()) << "the drain used up the fall budget of 15";
  World::Destroy(teeth);
  Run(2);
  EXPECT_LE(d.receiver->damagePerSecRunning(), 0);
  EXPECT_FLOAT_EQ(d.Hp(HumanBone::LowerLeg_L), hp) << "nothing once it is gone";
}

// A machine grinds voxels off and drains the bone, but the doll neither falls nor loses the
// limb there.
TEST_F(DamageTest, AMachineHurtsWithoutKnockingDown) {
  GameDoll d = SpawnDoll();
  VoxelDestruction::VoxelObject* leg = d.Model(HumanBone::UpperLeg_R);
  const int voxels = leg->GetVoxelCount();
  vDamage grind(30);
  grind.hitPosition = d.At(HumanBone::UpperLeg_R);
  d.receiver->RagdAnim_OnReviceDamageMachine(*d.Limb(HumanBone::UpperLeg_R), grind, 100, Vector3(0, 0, 1), true);
  Run(0.5f);
  EXPECT_FLOAT_EQ(d.Hp(HumanBone::UpperLeg_R), 70);
  EXPECT_LT(leg->GetVoxelCount(), voxels);
  EXPECT_FALSE(d.Down());
  EXPECT_FALSE(d.ragdoll->FindBone(int(HumanBone::UpperLeg_R))->broken);
}

}  // namespace

namespace {

// ---- statuses ------------------------------------------------------------------------------------

float Dissolve(const RagdollAttachBone& part) {
  auto* model = const_cast<RagdollAttachBone&>(part).Model();
  auto* renderer = model ? model->gameObject()->GetComponentInChildren<MeshRenderer>(true) : nullptr;
  return renderer && renderer->sharedMaterial() ? renderer->sharedMaterial()->GetFloat("_FullGlowDissolveFade") : -1;
}

// Fire on one part burns only that part until it has ticked twice; then it spreads once to the
// parts jointed below and above it, each of which loses 0.1 HP at once and burns on by itself.
// A second dose on a burning part changes nothing; the part shows its status through the
// dissolve, never below half while it has HP; the burning doll flails where it stands.
TEST_F(DamageTest, FireBurnsOnePartThenCreepsToItsNeighbours) {
  GameDoll d = SpawnDoll();
  RagdollAttachBone* arm = d.Part(HumanBone::UpperArm_L);
  vDamage fire(0);
  fire.damageValuePerSec = 4;
  fire.hitPosition = d.At(HumanBone::UpperArm_L);
  const Engine::MaterialPtr flame = Material::Load("VoxelStatusFlame");
  d.receiver->RagdAnim_OnReciveDamageFlame(*d.Limb(HumanBone::UpperArm_L), fire, flame, int(Effect_Type::Flame));
  ASSERT_TRUE(arm->HasStatus(Effect_Type::Flame));
  EXPECT_FLOAT_EQ(Dissolve(*arm), 1);
  EXPECT_TRUE(d.controller->IsBurn());

  // Again, stronger: the running status is kept as it was.
  fire.damageValuePerSec = 50;
  d.receiver->RagdAnim_OnReciveDamageFlame(*d.Limb(HumanBone::UpperArm_L), fire, flame, int(Effect_Type::Flame));
  EXPECT_FLOAT_EQ(arm->statusEffectDatas[Effect_Type::Flame].damage, 4);
  EXPECT_FLOAT_EQ(arm->statusEffectDatas[Effect_Type::Flame].duration, 2);

  const std::vector<HumanBone> near = {HumanBone::LowerArm_L, HumanBone::Chest};
  const std::vector<HumanBone> far = {HumanBone::Head, HumanBone::UpperArm_R, HumanBone::Pelvis, HumanBone::UpperLeg_L};
  bool spread = RunUntil(4, [&] {
    if (arm->statusEffectDatas[Effect_Type::Flame].was_apply_other) return true;
    for (HumanBone b : near) EXPECT_FALSE(d.Part(b)->HasStatus(Effect_Type::Flame)) << "not before two ticks";
    return false;
  });
  ASSERT_TRUE(spread);
  EXPECT_FLOAT_EQ(arm->hp_path, 92) << "two ticks of 4";
  for (HumanBone b : near) {
    SCOPED_TRACE(HumanBones::Name(b));
    RagdollAttachBone* part = d.Part(b);
    EXPECT_TRUE(part->HasStatus(Effect_Type::Flame));
    EXPECT_FLOAT_EQ(part->statusEffectDatas[Effect_Type::Flame].damage, 4);
    EXPECT_TRUE(part->hp_path == 99.9f || part->hp_path == 95.9f) << part->hp_path;
  }
  for (HumanBone b : far) EXPECT_FALSE(d.Part(b)->HasStatus(Effect_Type::Flame)) << HumanBones::Name(b);
  EXPECT_NEAR(Dissolve(*arm), 0.96f, 1e-4f) << "shown as it stood before the tick drained it";
  EXPECT_NE(arm->effectBurn.Get(), nullptr) << "flames on the part";

  // Standing and burning: the flailing fall plays with the held flag set.
  Run(0.5f);
  Animator* a = d.ragdoll->animator();
  EXPECT_FALSE(d.Down());
  EXPECT_TRUE(a->GetBool("Dragging"));
  EXPECT_EQ(a->currentState(), "Falling");

  // Burnt down to a little HP the part stays half there; with none left it is gone.
  arm->hp_path = 10;
  Run(1.2f);
  if (arm->hp_path > 0) {
    EXPECT_FLOAT_EQ(Dissolve(*arm), 0.5f);
  }
  arm->hp_path = 0.5f;
  RunUntil(2, [&] { return arm->hp_path <= 0; });
  Run(1.2f);
  EXPECT_FLOAT_EQ(Dissolve(*arm), 0);
}

// Acid needs the sandbox's material: without one nothing is applied.
TEST_F(DamageTest, AStatusWithoutItsMaterialIsNotApplied) {
  GameDoll d = SpawnDoll();
  vDamage acid(5);
  acid.hitPosition = d.At(HumanBone::LowerLeg_R);
  d.receiver->RagdAnim_OnReciveDamageAcid(*d.Limb(HumanBone::LowerLeg_R), acid, nullptr, int(Effect_Type::Acid));
  EXPECT_FALSE(d.Part(HumanBone::LowerLeg_R)->HasStatus(Effect_Type::Acid));
  d.receiver->RagdAnim_OnReciveDamageAcid(*d.Limb(HumanBone::LowerLeg_R), acid, Material::Load("VoxelStatusAcid"),
                                          int(Effect_Type::Acid));
  EXPECT_TRUE(d.Part(HumanBone::LowerLeg_R)->HasStatus(Effect_Type::Acid));
  EXPECT_FLOAT_EQ(d.Part(HumanBone::LowerLeg_R)->hp_path, 95);
  EXPECT_FALSE(d.controller->IsBurn()) << "acid does not set the doll burning";
}

// An explosive that fire sets off, for the emitter test.
class Fuse : public Component, public Orvik::Action::IgnitedByFire {
 public:
  int lit = 0;
  void OnFireParticles() override { ++lit; }
};

// Fire particles that reach a doll bone set its part burning; on anything else they light
// what fire sets off, and burn nothing.
TEST_F(DamageTest, FireParticlesSetTheBoneTheyTouchBurning) {
  GameDoll d = SpawnDoll();
  const Vector3 chest = d.At(HumanBone::Chest);
  auto emitter = [&](const Vector3& at) {
    GameObject* o = GameObject::Create("Flamer");
    o->transform().SetPosition(at);
    o->transform().SetRotation(glm::rotation(Vector3(0, 1, 0), Vector3(0, 0, 1)));  // the cone along +Z
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->collision = true;
    ps->startSpeed = Vector2(6, 6);
    ps->shapeAngle = 2;
    ps->rateOverTime = 60;
    ps->startLifetime = Vector2(0.5f, 0.5f);
    auto* fire = o->AddComponent<Orvik::Helper::TriggerStatusAction>();
    fire->dataTriggerAction = {{Effect_Type::Flame, 3}, {Effect_Type::Acid, 9}};
    return o;
  };
  GameObject* barrel = GameObject::Create("Barrel");
  barrel->SetLayer(12);
  barrel->transform().SetPosition(Vector3(4, 1, 0));
  barrel->AddComponent<BoxCollider>()->SetSize(Vector3(0.5f));
  auto* fuse = barrel->AddComponent<Fuse>();
  emitter(Vector3(4, 1, -1.2f));
  emitter(chest + Vector3(0, 0, -1.2f));
  ASSERT_TRUE(RunUntil(2, [&] { return d.Part(HumanBone::Chest)->HasStatus(Effect_Type::Flame) && fuse->lit > 0; }));
  RagdollAttachBone* part = d.Part(HumanBone::Chest);
  EXPECT_FLOAT_EQ(part->statusEffectDatas[Effect_Type::Flame].damage, 3);
  EXPECT_FALSE(part->HasStatus(Effect_Type::Acid)) << "emitters give fire only";
}

}  // namespace
