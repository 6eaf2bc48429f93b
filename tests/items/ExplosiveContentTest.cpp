/*
 * Checks the explosives as they ship: the catalogue's list and the templates are loaded for real,
 * and the objects built from them are then driven by clicks and simulated time. Each test starts
 * from the fixture's fresh world with a floor and services, instantiates what it needs, and reads
 * component fields straight after that or after stepping frames with Run. Fields set by a template
 * can be read at once, while whatever needs frames, such as a detonator leaving its charge, a
 * blast or a timed drop, must come after a Run.
 */
#include <algorithm>

#include "ExplosiveFixture.h"
#include "catalogue/DataSandBox.h"
#include "destruction/VoxelObject.h"
#include "items/DroneBombAction.h"
#include "items/RemoteDetonator.h"

namespace ExplosiveTests {
namespace {

using Orvik::Action::DroneBombAction;
using Orvik::Action::RemoteDetonator;

// The explosives list holds the seven kinds, and each builds from its template as an explosive
// item armed the way its kind goes off, with its model, its sounds and its list picture.
TEST_F(ExplosiveTest, EveryExplosiveOfTheListIsArmedAsItsKindGoesOff) {
  // This table holds template ids, which are not quite the listed ids: its last row is the bomb
  // "drone_bomb", while the list below ends with the drone itself, "bomb_drone".
  const struct {
    const char* id;
    ExplosiveMethod method;
    ExplosiveSpread spread;
  } cases[] = {{"grenade", ExplosiveMethod::timer, ExplosiveSpread::none},
               {"contact_bomb", ExplosiveMethod::collisionEnter, ExplosiveSpread::none},
               {"tnt_barrel", ExplosiveMethod::remoteTimer, ExplosiveSpread::near},
               {"landmine", ExplosiveMethod::triggerEnter, ExplosiveSpread::none},
               {"c4", ExplosiveMethod::remote, ExplosiveSpread::none},
               {"timed_bomb", ExplosiveMethod::timer, ExplosiveSpread::none},
               {"drone_bomb", ExplosiveMethod::collisionEnter, ExplosiveSpread::none}};
  std::string error;
  auto catalogue = Orvik::Data::SO::DataSandBox::Load(Orvik::Data::SO::DataSandBox::DefaultPath, error);
  ASSERT_TRUE(catalogue) << error;
  auto list = catalogue->FindCategory(Orvik::Data::SO::Category_Item::Explosive);
  ASSERT_TRUE(list);
  std::vector<std::string> listed;
  for (auto& i : list->GetItems()) listed.push_back(i->id);
  EXPECT_EQ(listed, (std::vector<std::string>{"grenade", "contact_bomb", "tnt_barrel", "landmine", "c4", "timed_bomb",
                                              "bomb_drone"}));

  float x = -6;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Since x grows before use, the seven stand 2 apart from -4 to 8. No frame is stepped inside
    // the loop, so nothing can go off while its fields are being read.
    GameObject* o = Templates::Instantiate(c.id, nullptr, Vector3(x += 2, 0.4f, 0), Quaternion(1, 0, 0, 0));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->tag(), TagGame::Item);
    auto* item = o->GetComponent<DraggerItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->itemType, Orvik::Action::ItemType::Explosive);
    auto* e = o->GetComponent<ExplosiveAction>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->method, c.method);
    EXPECT_EQ(e->explosiveSpread, c.spread);
    EXPECT_GT(e->maxExplosionRadius, e->minExplosionRadius);
    EXPECT_GT(e->damage.damageValue, 0);
    EXPECT_TRUE(e->clipExplode);
    EXPECT_FALSE(e->onExplode.empty());
    EXPECT_FALSE(e->onExplodeOnAir.empty());
    if (c.method == ExplosiveMethod::triggerEnter) {
      bool volume = false;
      // The trigger may sit on any child, so the flags are OR-ed over the whole hierarchy.
      for (auto* col : o->GetComponentsInChildren<Collider>()) volume |= col->isTrigger();
      EXPECT_TRUE(volume) << "a trigger volume to wait in";
    }
    // The dropped bomb has no entry in the list, so its picture is not asked for; the drone's is
    // checked after the loop.
    if (std::string(c.id) != "drone_bomb") {
      EXPECT_EQ(Templates::Validate(std::string(c.id) + "_ui"), std::nullopt);
    }
  }
  EXPECT_EQ(Templates::Validate("bomb_drone_ui"), std::nullopt);
  GameObject* drone = Templates::Instantiate("bomb_drone", nullptr, Vector3(0, 3, 3), Quaternion(1, 0, 0, 0));
  ASSERT_NE(drone, nullptr);
  EXPECT_NE(drone->GetComponent<DroneBombAction>(), nullptr);
  Run(0.3f);
  std::vector<VoxelDestruction::VoxelObject*> models;
  // Walks every root of the scene instead of the objects made above, so a detonator that has left
  // its C4 is still counted.
  for (const auto& root : World::Get().activeScene().rootObjects())
    for (auto* m : root->GetComponentsInChildren<VoxelDestruction::VoxelObject>()) models.push_back(m);
  // Seven cases plus two gives at least 9 models.
  EXPECT_GE(models.size(), std::size(cases) + 2) << "every explosive, the detonator and the drone";
  for (auto* model : models) EXPECT_GT(model->GetVoxelCount(), 0) << model->gameObject()->parent()->name();
}

// The C4 comes with its detonator, which leaves the charge when placed; a click on the
// detonator sets the charge off, and the detonator goes a little after its charge.
TEST_F(ExplosiveTest, TheDetonatorLeavesItsChargeSetsItOffAndFollowsItOut) {
  GameObject* c4 = Templates::Instantiate("c4", nullptr, Vector3(0, 0.2f, 0), Quaternion(1, 0, 0, 0));
  ASSERT_NE(c4, nullptr);
  // A Ref tests false once its object is gone, so it can be checked after the blast, when the raw
  // c4 pointer must no longer be used.
  Engine::Ref<GameObject> charge(c4);
  // Looked up before any frame runs, while the detonator is still a child of the charge.
  RemoteDetonator* remote = c4->GetComponentInChildren<RemoteDetonator>();
  ASSERT_NE(remote, nullptr);
  Engine::Ref<GameObject> detonator(remote->gameObject());
  Run(0.5f);
  EXPECT_FALSE(detonator->IsChildOf(c4));
  EXPECT_EQ(remote->charge.Get(), c4->GetComponent<ExplosiveAction>());
  EXPECT_GT(glm::distance(detonator->transform().position(), c4->transform().position()), 0.3f);
  remote->HandleSingleClick(0);
  // Long enough for the charge to go and short enough for the detonator to remain; the 2 seconds
  // after it cover the detonator's own end.
  Run(0.3f);
  EXPECT_FALSE(charge);
  EXPECT_TRUE(detonator);
  Run(2.0f);
  EXPECT_FALSE(detonator) << "the detonator follows its charge out";
}

// A click drops one bomb at the drop point; a drone keeps at most its cap of bombs alive, and
// left to itself drops them at intervals around time_random.
TEST_F(ExplosiveTest, TheDroneDropsABombPerClickAndKeepsItsCap) {
  GameObject* o = Templates::Instantiate("bomb_drone", nullptr, Vector3(0, 3, 0), Quaternion(1, 0, 0, 0));
  ASSERT_NE(o, nullptr);
  auto* drone = o->GetComponent<DroneBombAction>();
  ASSERT_NE(drone, nullptr);
  Run(0.2f);
  drone->HandleSingleClick(0);
  // No frame runs between the click and this count, so the bomb has to exist when the call
  // returns.
  ASSERT_EQ(drone->liveBombCount(), 1u);
  Run(2.0f);
  EXPECT_EQ(drone->liveBombCount(), 0u) << "the real bomb goes off where it lands";
  EXPECT_GT(o->transform().position().y, 2.0f) << "the drone hovers";

  drone->templateBombCreate = "crate";  // something that stays, to count
  drone->max_bombs = 4;
  // Six drops against a cap of 4: each call must still return a bomb, so a full drone gives up
  // earlier ones instead of refusing. The position is compared before Run lets the crate fall.
  for (int i = 0; i < 6; ++i) {
    GameObject* bomb = drone->OnActiveBomb();
    ASSERT_NE(bomb, nullptr);
    EXPECT_LT(glm::distance(bomb->transform().position(), drone->posCreateBomb->transform().position()), 1e-4f);
    Run(0.05f);
  }
  EXPECT_EQ(drone->liveBombCount(), 4u);

  // Zero lifts the cap: four crates already count as live, and the total must still grow.
  drone->max_bombs = 0;
  drone->time_random = 2;
  drone->time_delay = 2;
  drone->random_active_bomb = true;
  const size_t before = drone->liveBombCount();
  Run(7.0f);
  // The crates stay, so growth equals drops. Were the count to fall below `before`, the unsigned
  // difference would wrap to a huge value and fail the upper bound.
  const size_t dropped = drone->liveBombCount() - before;
  // Two to seven drops in 7 seconds allow average gaps from 3.5 seconds down to 1, which leaves
  // room for the random interval.
  EXPECT_GE(dropped, 2u);
  EXPECT_LE(dropped, 7u);
}

}  // namespace
}  // namespace ExplosiveTests
