// The powers and the special items, built from their templates in a bare room with a doll.
#include <algorithm>
#include <set>

#include "ExplosiveFixture.h"
#include "catalogue/DataSandBox.h"
#include "engine/physics/Collider.h"
#include "items/BlackHole.h"
#include "items/PowerAction.h"
#include "items/PowerTeleport.h"
#include "items/PowerTornado.h"
#include "items/Gadgets.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/RagdollAttachBone.h"
#include "ragdoll/RagdollController.h"

namespace ExplosiveTests {
namespace {

using Orvik::Controller::RagdollController;
using Orvik::Power::PowerAction;
using Orvik::Power::PowerTeleport;

class PowerTest : public ExplosiveTest {
 protected:
  void SetUp() override {
    ExplosiveTest::SetUp();
    Templates::Instantiate("sound_manager");
  }
  // The two ports of a pair, placed and paired as the two taps place them.
  static std::pair<PowerTeleport*, PowerTeleport*> Ports(const Vector3& a, const Vector3& b) {
    GameObject* o1 = Templates::Instantiate("power_portal_1", nullptr, a, Quaternion(1, 0, 0, 0));
    GameObject* o2 = Templates::Instantiate("power_portal_2", nullptr, b, Quaternion(1, 0, 0, 0));
    auto* p1 = o1->GetComponent<PowerTeleport>();
    auto* p2 = o2->GetComponent<PowerTeleport>();
    p2->MatchId(p1->GenerateID());
    p2->Init();
    return {p1, p2};
  }
  static GameObject* Pelvis(const Doll& d) { return d.root->GetComponentInChildren<Orvik::Action::ActionDragDoll>()->GetRootBone(); }
  static float BoneHealth(const Doll& d) {
    float hp = 0;
    for (auto* b : d.root->GetComponentsInChildren<Orvik::Helper::RagdollAttachBone>()) hp += b->hp_path;
    return hp;
  }
  // Across the floor: the whirl pulls toward the centre's vertical axis.
  static float MeanBoneDistance(const Doll& d, const Vector3& to) {
    float sum = 0;
    auto limbs = d.limbs();
    for (auto* l : limbs) {
      const Vector3 p = l->transform().position();
      sum += glm::distance(Vector3(p.x, 0, p.z), Vector3(to.x, 0, to.z));
    }
    return limbs.empty() ? 0 : sum / float(limbs.size());
  }
};

// A pair's ids differ only in their last two characters, the random part plus "_1" finds the
// first, and a destroyed power is no longer found.
TEST_F(PowerTest, PairedIdsFindTheFirstPowerUntilItIsDestroyed) {
  GameObject* a = GameObject::Create("A");
  auto* p1 = a->AddComponent<PowerAction>();
  p1->prefix = "teleport_";
  auto* p2 = GameObject::Create("B")->AddComponent<PowerAction>();
  p2->prefix = "teleport_";
  const std::string part = p1->GenerateID();
  p2->MatchId(part);
  EXPECT_GE(part.size(), 11u);
  EXPECT_LE(part.size(), 16u);
  EXPECT_EQ(p1->id.substr(0, p1->id.size() - 2), p2->id.substr(0, p2->id.size() - 2));
  EXPECT_EQ(p1->id.substr(p1->id.size() - 2), "_1");
  EXPECT_EQ(p2->id.substr(p2->id.size() - 2), "_2");
  EXPECT_EQ(PowerAction::GetPowerAction(part + "_1"), p1);
  EXPECT_EQ(PowerAction::GetPowerAction(part + "_2"), p2);
  World::Destroy(a);
  Run(0.05f);
  EXPECT_EQ(PowerAction::GetPowerAction(part + "_1"), nullptr);
  EXPECT_EQ(std::count(PowerAction::lstPower.begin(), PowerAction::lstPower.end(), p1), 0);
}

// An item dropped into one port comes out of the other at full size; both ports close 15 s
// after pairing and are gone 5 s later. A second port with no first stays open.
TEST_F(PowerTest, AnItemThroughAPortArrivesAtTheOtherAndThePairCloses) {
  auto [p1, p2] = Ports(Vector3(-2, 1, 0), Vector3(2, 1, 0));
  ASSERT_TRUE(p1->initialized && p2->initialized);
  EXPECT_EQ(p1->teleporterExit.Get(), p2->gameObject());
  EXPECT_EQ(p2->teleporterExit.Get(), p1->gameObject());
  GameObject* lonely = Templates::Instantiate("power_portal_2", nullptr, Vector3(0, 1, 4), Quaternion(1, 0, 0, 0));
  auto* alone = lonely->GetComponent<PowerTeleport>();
  alone->MatchId("nosuchfirstport");
  alone->Init();
  EXPECT_FALSE(alone->initialized);

  GameObject* crate = Item("Crate", Vector3(-2, 1.8f, 0), 2, true);
  bool arrived = false;
  Run(3, [&] { arrived |= glm::distance(crate->transform().position(), Vector3(2, 1, 0)) < 0.6f; });
  EXPECT_TRUE(arrived) << "the crate came out of the second port";
  EXPECT_GT(crate->transform().position().x, 1.0f);
  EXPECT_NEAR(crate->transform().localScale().x, 1.0f, 1e-4f);
  EXPECT_TRUE(crate->GetComponent<RigidBody>()->useGravity());

  Ref<GameObject> g1(p1->gameObject()), g2(p2->gameObject());
  Run(15.2f - 3);
  EXPECT_TRUE(p1->is_wait_destroy && p2->is_wait_destroy) << "closing 15 s after pairing";
  EXPECT_FALSE(p1->colliderTrigger->enabled());
  Run(5.2f);
  EXPECT_FALSE(g1.Get());
  EXPECT_FALSE(g2.Get());
  EXPECT_TRUE(lonely->GetComponent<PowerTeleport>()) << "an unpaired port never closes by itself";
}

// A doll pushed into a port is taken once, however many bones enter, and lands at the other.
TEST_F(PowerTest, ADollThrownIntoAPortArrivesAtTheOther) {
  Doll d = SpawnDoll(Vector3(0, 0, -1.0f));
  Run(1.0f);
  const Vector3 pelvisAt = Pelvis(d)->transform().position();
  auto [p1, p2] = Ports(pelvisAt + Vector3(0, 0, 0.8f), Vector3(4, 1, 3));
  // Thrown: limp, and flying at the port.
  for (auto* r : d.root->GetComponentsInChildren<RagdollAnimator>()) r->SetFreeFall(true);
  for (auto* l : d.limbs()) l->GetComponent<RigidBody>()->SetVelocity(Vector3(0, 1.0f, 3));
  size_t mostInside = 0;
  bool arrived = false;
  Run(3, [&] {
    mostInside = std::max(mostInside, p1->lstDollInside.size());
    arrived |= glm::distance(Pelvis(d)->transform().position(), Vector3(4, 1, 3)) < 0.5f;
  });
  EXPECT_TRUE(arrived);
  EXPECT_EQ(mostInside, 1u) << "one doll, listed once";
  Run(2);
  const Vector3 pelvis = Pelvis(d)->transform().position();
  EXPECT_LT(glm::distance(Vector3(pelvis.x, 0, pelvis.z), Vector3(4, 0, 3)), 1.5f) << "it stays at the far port";
}

// A doll standing in a tornado is lifted off the floor; a crate inside stays where it is.
TEST_F(PowerTest, ATornadoLiftsADollButNotAnItem) {
  Doll d = SpawnDoll(Vector3(0, 0, 0.6f));
  Run(1.0f);
  GameObject* crate = Item("Crate", Vector3(-0.6f, 0.2f, 0), 2, true);
  Run(0.5f);
  const Vector3 crateAt = crate->transform().position();
  Templates::Instantiate("power_tornado", nullptr, Vector3(0, 0, 0), Quaternion(1, 0, 0, 0));
  float highest = 0;
  Run(3, [&] { highest = std::max(highest, Pelvis(d)->transform().position().y); });
  EXPECT_GT(highest, 2.0f) << "the pelvis rose well off the floor";
  EXPECT_LT(glm::distance(crate->transform().position(), crateAt), 0.05f);
}

// The whirl pushes toward the centre and round it, and nothing at the centre itself.
TEST_F(PowerTest, TheWhirlPointsInAndRound) {
  Vector3 d, t;
  Orvik::Power::WhirlDirections(Vector3(2, 5, 0), Vector3(0, 0, 0), d, t);
  EXPECT_NEAR(glm::distance(d, Vector3(-1, 0, 0)), 0, 1e-5f);
  EXPECT_NEAR(glm::distance(t, Vector3(0, 0, -1)), 0, 1e-5f);
  Orvik::Power::WhirlDirections(Vector3(0, 3, 0), Vector3(0, 0, 0), d, t);
  EXPECT_EQ(d, Vector3(0));
  EXPECT_EQ(t, Vector3(0));
}

// A black hole draws a doll's bones in, then goes off at its time and hurts the doll.
TEST_F(PowerTest, ABlackHolePullsBonesInThenExplodes) {
  Doll d = SpawnDoll(Vector3(0, 0, 1.5f));
  Run(1.0f);
  const Vector3 centre(0, 1.2f, 0);
  const float before = MeanBoneDistance(d, centre);
  const float hpBefore = BoneHealth(d);
  GameObject* hole = Templates::Instantiate("power_black_hole", nullptr, centre, Quaternion(1, 0, 0, 0));
  Ref<GameObject> ref(hole);
  auto* bh = hole->GetComponent<Orvik::Data::BlackHole>();
  float nearest = before;
  Run(3, [&] {
    nearest = std::min(nearest, MeanBoneDistance(d, centre));
  });
  EXPECT_LT(nearest, before * 0.6f) << "bones pulled toward the centre";
  EXPECT_LT(MeanBoneDistance(d, centre), 2.6f) << "and held within reach";
  EXPECT_FALSE(bh->actionExplose);
  Run(bh->timeExplose - 3 + 0.5f);
  EXPECT_FALSE(ref.Get()) << "it went off and removed itself";
  Run(0.5f);
  EXPECT_LT(BoneHealth(d), hpBefore) << "the blast hurt the doll";
}

// An orb hurts the doll in its reach and leaves the one outside whole.
TEST_F(PowerTest, TheOrbHurtsADollInReachAndNotOneOutside) {
  Doll near = SpawnDoll(Vector3(0, 0, 1.0f));
  Doll far = SpawnDoll(Vector3(5, 0, 1.0f));
  Run(1.0f);
  const float nearHp = BoneHealth(near), farHp = BoneHealth(far);
  GameObject* orb = Templates::Instantiate("electric_orb", nullptr, Vector3(0, 0.3f, 0), Quaternion(1, 0, 0, 0));
  auto* e = orb->GetComponent<Orvik::Data::ElectricOrb>();
  Run(1.0f);
  EXPECT_FALSE(e->draggerObj.empty());
  EXPECT_LT(BoneHealth(near), nearHp);
  EXPECT_FLOAT_EQ(BoneHealth(far), farHp);
  int shown = 0;
  for (auto& b : e->listEffect) shown += b && b->activeSelf();
  EXPECT_EQ(size_t(shown), std::min(e->draggerObj.size(), size_t(30))) << "one beam per bone in reach";
  for (auto& b : e->draggerObj) EXPECT_EQ(b->ragdoll_id, near.root->GetComponentInChildren<Orvik::Action::DraggerDoll>()->ragdoll_id);
}

// The coil strikes no more than eight bones at once and beams from its tip.
TEST_F(PowerTest, TheCoilStrikesAtMostEightBones) {
  SpawnDoll(Vector3(0, 0, 0.8f));
  Run(1.0f);
  GameObject* coil = Templates::Instantiate("tesla_coil", nullptr, Vector3(0, 0.5f, 0), Quaternion(1, 0, 0, 0));
  auto* c = coil->GetComponent<Orvik::Data::TeslaCoil>();
  Run(0.5f);
  EXPECT_GT(c->draggerObj.size(), 8u);
  int shown = 0;
  for (auto& b : c->listEffect) shown += b && b->activeSelf();
  EXPECT_EQ(shown, 8);
  EXPECT_FALSE(c->checkApplyDame) << "the first strike came at once";
}

// A robot bomb set down away from a doll rolls to it and goes off.
TEST_F(PowerTest, TheRobotBombReachesADollAndExplodes) {
  Doll d = SpawnDoll(Vector3(0, 0, 0));
  Run(1.0f);
  const float hp = BoneHealth(d);
  GameObject* bomb = Templates::Instantiate("robot_bomb", nullptr, Vector3(3, 0.2f, 0), Quaternion(1, 0, 0, 0));
  Ref<GameObject> ref(bomb);
  float closest = 10;
  Run(5, [&] {
    if (ref) closest = std::min(closest, glm::distance(ref->transform().position() * Vector3(1, 0, 1),
                                                       Pelvis(d)->transform().position() * Vector3(1, 0, 1)));
  });
  EXPECT_LT(closest, 0.6f);
  EXPECT_FALSE(ref.Get()) << "it went off";
  EXPECT_LT(BoneHealth(d), hp);
}

// Every power and special item is listed and builds from its template with its component.
TEST_F(PowerTest, EveryPowerAndSpecialItemIsListedAndBuilds) {
  std::string error;
  auto catalogue = Orvik::Data::SO::DataSandBox::Load(Orvik::Data::SO::DataSandBox::DefaultPath, error);
  ASSERT_TRUE(catalogue) << error;
  auto powers = catalogue->FindCategory(Orvik::Data::SO::Category_Item::Power);
  ASSERT_TRUE(powers);
  std::vector<std::string> ids;
  for (auto& i : powers->GetItems()) ids.push_back(i->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"teleport", "tornado", "black_hole"}));
  const auto teleport = catalogue->FindItem("teleport");
  ASSERT_TRUE(teleport);
  EXPECT_EQ(teleport->input_Type, Orvik::Data::SO::Item_Input_Type::Two_Click);
  const struct {
    const char* tmpl;
    std::function<bool(GameObject*)> has;
  } cases[] = {
      {"power_portal_1", [](GameObject* o) { return o->GetComponent<PowerTeleport>() && !o->GetComponent<PowerTeleport>()->other_port; }},
      {"power_portal_2", [](GameObject* o) { return o->GetComponent<PowerTeleport>() && o->GetComponent<PowerTeleport>()->other_port; }},
      {"power_tornado", [](GameObject* o) { return o->GetComponent<Orvik::Power::PowerTornado>() != nullptr; }},
      {"power_black_hole", [](GameObject* o) { return o->GetComponent<Orvik::Power::PowerBlackHole>() && o->GetComponent<Orvik::Data::BlackHole>()->explosiveAction; }},
      {"electric_orb", [](GameObject* o) { return o->GetComponent<Orvik::Data::ElectricOrb>() && o->GetComponent<DraggerItem>(); }},
      {"tesla_coil", [](GameObject* o) { return o->GetComponent<Orvik::Data::TeslaCoil>() && o->GetComponent<Orvik::Data::TeslaCoil>()->head; }},
      {"magic_book", [](GameObject* o) { return o->GetComponent<Orvik::Data::MagicBook>() && o->GetComponent<Orvik::Data::MagicBook>()->circle; }},
      {"robot_bomb", [](GameObject* o) { return o->GetComponent<Orvik::Data::RobotBomb>() && o->GetComponent<ExplosiveAction>(); }},
      {"firework_box", [](GameObject* o) { return o->GetComponent<Orvik::Data::FireworkBox>() && o->GetComponentsInChildren<Orvik::Data::FireworkBloom>().size() == 4; }},
      {"ebomb", [](GameObject* o) { return o->GetComponent<Orvik::Data::Ebomb>() && o->GetComponent<ExplosiveAction>(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpl);
    GameObject* o = Templates::Instantiate(c.tmpl, nullptr, Vector3(0, 1, 0), Quaternion(1, 0, 0, 0));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(c.has(o));
    World::Destroy(o);
  }
  for (const char* special : {"electric_orb", "tesla_coil", "magic_book", "robot_bomb", "firework_box", "ebomb"})
    EXPECT_TRUE(catalogue->FindItem(special)) << special;
}

// The firework box's rockets shoot up after their delay, and the box is gone after 26 s.
TEST_F(PowerTest, FireworkRocketsShootUpAndTheBoxRemovesItself) {
  GameObject* box = Templates::Instantiate("firework_box", nullptr, Vector3(0, 0.2f, 0), Quaternion(1, 0, 0, 0));
  Ref<GameObject> ref(box);
  auto rockets = box->GetComponentsInChildren<Orvik::Data::FireworkBloom>();
  ASSERT_FALSE(rockets.empty());
  Ref<GameObject> first(rockets[0]->gameObject());
  float highest = 0;
  Run(2.5f, [&] { if (first) highest = std::max(highest, first->transform().position().y); });
  EXPECT_GT(highest, 3.0f);
  Run(26 - 2.5f + 0.2f);
  EXPECT_FALSE(ref.Get());
}

}  // namespace
}  // namespace ExplosiveTests
