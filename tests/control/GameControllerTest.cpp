/*
 * Runs the sandbox controller in a small scene built from temporary templates and follows what it
 * creates, counts and removes. An item slot is selected first; taps, holds or CreateItem then
 * place objects under the scene container, and dolls are tracked as living or dead against a limit
 * of 3. The tests also cover the depth and camera sliders, the pause of effects during crowded
 * explosions, and the guard that removes objects lost outside the room. Removals are checked
 * through Ref handles after at least one more frame, because a Ref turns empty once its object is
 * gone while a plain pointer would dangle.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "common/KeyLocal.h"
#include "control/CameraController.h"
#include "control/GameController.h"
#include "control/SceneBoundsGuard.h"
#include "engine/core/TempAssets.h"
#include "common/GameUtils.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "items/PowerAction.h"
#include "ui/MainMenuController.h"

using namespace Orvik::Controller;
using Engine::GameObject;
using Engine::Vector3;
using Engine::World;
using Orvik::Data::SO::Category_Item;
using Orvik::Data::SO::Item_Input_Type;
using Orvik::Data::SO::ItemDataSO;
using Orvik::UI::ItemSlotUI;

namespace {

// A sandbox without a camera: creation points are computed from the origin, which sits in
// front of the creation plane at z = 2.
class GameControllerTest : public ::testing::Test {
 protected:
  // The order matters: the template and scene files must exist before the scene loads, and the
  // stored settings are wiped before the controller starts, so that it finds no saved switches.
  // The single step afterwards lets the controller start, which creates the menu and counts the
  // first doll.
  void SetUp() override {
    World::Get().Reset();
    Engine::Templates::ClearCache();
    assets.Write("templates/doll.json", R"({"name": "Doll", "components": [{"type": "RagdollController"}]})");
    assets.Write("templates/prop.json", R"({"name": "Prop", "tag": "item"})");
    assets.Write("templates/port.json", R"({"name": "Port", "components": [{"type": "PowerAction", "prefix": "port_"}]})");
    assets.Write("templates/menu.json", R"({"name": "Menu", "components": [{"type": "MainMenuController"}]})");
    assets.Write("scenes/Sandbox.json", R"({"name": "Sandbox", "objects": [
      {"name": "Scene", "children": [{"name": "Container"}]},
      {"name": "CreatePlane", "position": [0, 0, 2]},
      {"name": "DepthMin", "position": [0, 0, -1]}, {"name": "DepthMax", "position": [0, 0, 3]},
      {"name": "Volume"},
      {"name": "FirstDoll", "components": [{"type": "RagdollController"}]},
      {"name": "GameController", "components": [{"type": "GameController",
        "sceneContainer": {"ref": "/Scene/Container"}, "posZCreateItem": {"ref": "/CreatePlane"},
        "minDepthItem": {"ref": "/DepthMin"}, "maxDepthItem": {"ref": "/DepthMax"},
        "volumeProcess": {"ref": "/Volume"}, "firstDoll": {"ref": "/FirstDoll"},
        "templateMainMenu": "menu"}]}]})");
    Engine::Settings::DeleteAll();
    ASSERT_NE(Engine::SceneManager::LoadScene("Sandbox"), nullptr);
    World::Get().Step(0.02f);  // Start
    gc = GameController::Get();
    ASSERT_NE(gc, nullptr);
    slotObject = GameObject::Create("Slot");
  }
  // Drops the cached templates along with the world, so the next test reads the files it writes
  // itself.
  void TearDown() override {
    World::Get().Reset();
    Engine::Templates::ClearCache();
  }
  // Builds a catalogue entry in code and hands it to a new slot component. Each call adds another
  // component to the same slotObject, so a slot selected earlier stays valid. The template name
  // serves both as id and as the template for CreateItem, while click1 and click2 name the
  // templates for taps and holds.
  ItemSlotUI* Slot(const std::string& templateName, Category_Item category,
                   Item_Input_Type input = Item_Input_Type::Click, const std::string& click1 = "",
                   const std::string& click2 = "") {
    auto entry = std::make_shared<ItemDataSO>();
    entry->id = templateName;
    entry->templateDrag = templateName;
    entry->category = category;
    entry->input_Type = input;
    entry->templateClick1 = click1;
    entry->templateClick2 = click2;
    auto* slot = slotObject->AddComponent<ItemSlotUI>();
    slot->SetData(entry);
    return slot;
  }
  // Steps n frames of 1/30 s. The controller sets the time scale to 1.5, so each frame advances
  // game time by 0.05 s.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) World::Get().Step(1 / 30.0f);
  }
  TestSupport::TempAssets assets;
  GameController* gc = nullptr;
  GameObject* slotObject = nullptr;
};

TEST_F(GameControllerTest, StartCreatesTheMenuCountsTheFirstDollAndSetsThePace) {
  ASSERT_NE(MainMenuController::Get(), nullptr);
  // The doll authored in the scene already takes one of the three places.
  EXPECT_EQ(MainMenuController::Get()->dollCountText, "1/3");
  EXPECT_EQ(gc->lstDollCreated.size(), 1u);
  ASSERT_TRUE(gc->objContainerEffect);
  EXPECT_EQ(gc->objContainerEffect->name(), "container_effect");
  EXPECT_EQ(gc->objContainerEffect->parent(), gc->sceneContainer.Get());
  EXPECT_FLOAT_EQ(Engine::Time::timeScale, 1.5f);
  EXPECT_TRUE(gc->volumeProcess->activeSelf()) << "absent \"effect\" counts as on";
}

TEST_F(GameControllerTest, CreatedItemsLandOnTheCreationPlaneUnderTheContainer) {
  EXPECT_EQ(gc->CreateItem({1, 1, 4}), nullptr) << "nothing selected";
  gc->SetItemSelected(Slot("prop", Category_Item::Tools));
  GameObject* o = gc->CreateItem({2, 4, 4});
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->parent(), gc->sceneContainer.Get());
  EXPECT_EQ(o->transform().position(), Vector3(1, 2, 2)) << "halfway along the line of sight at z = 2";
  EXPECT_NE(gc->CreateItem({0, 0, 4}), nullptr) << "the selection stays";
  EXPECT_EQ(gc->lstObjCreated.size(), 2u);
}

TEST_F(GameControllerTest, DollLimitAndTheEarliestCorpseGoing) {
  gc->SetItemSelected(Slot("doll", Category_Item::Doll));
  GameObject* d2 = gc->CreateItem({0, 0, 4});
  Frames(1);
  GameObject* d3 = gc->CreateItem({0, 0, 4});
  Frames(1);
  ASSERT_TRUE(d2 && d3);
  EXPECT_EQ(gc->count_doll, 3);
  EXPECT_EQ(gc->CreateItem({0, 0, 4}), nullptr) << "the limit of 3";
  EXPECT_EQ(MainMenuController::Get()->dollCountText, "3/3");

  // A doll that was never counted changes nothing.
  GameObject* stray = GameObject::Create("Stray");
  // The stray has the right component but never went through the controller, so its death must not
  // lower the count or enter the corpse list.
  gc->OnDollDead(stray->AddComponent<RagdollController>());
  EXPECT_EQ(gc->count_doll, 3);
  EXPECT_TRUE(gc->lstDollDead.empty());

  Engine::Ref<GameObject> first(gc->firstDoll.Get()), second(d2);
  gc->OnDollDead(gc->firstDoll->GetComponent<RagdollController>());
  gc->OnDollDead(d2->GetComponent<RagdollController>());
  // Three dolls less two deaths leaves one living; the dead ones no longer use up places, which
  // makes room for the next creation.
  EXPECT_EQ(gc->count_doll, 1);
  GameObject* d4 = gc->CreateItem({0, 0, 4});
  ASSERT_NE(d4, nullptr);
  Frames(1);
  EXPECT_FALSE(first) << "living and dead together made 4: the earliest corpse goes";
  EXPECT_TRUE(second);
  EXPECT_EQ(gc->lstDollDead.size(), 1u);
}

// A corpse that went another way (here deleted) neither blocks the next removal nor counts.
TEST_F(GameControllerTest, ACorpseThatIsAlreadyGoneDoesNotHoldUpTheNext) {
  // Follows the count of living dolls and corpses together; a corpse is removed only once the two
  // exceed 3.
  gc->SetItemSelected(Slot("doll", Category_Item::Doll));
  GameObject* d2 = gc->CreateItem({0, 0, 4});
  GameObject* d3 = gc->CreateItem({0, 0, 4});
  ASSERT_TRUE(d2 && d3);
  Engine::Ref<GameObject> second(d2), third(d3);
  gc->OnDollDead(gc->firstDoll->GetComponent<RagdollController>());
  gc->OnDollDead(d2->GetComponent<RagdollController>());
  // Destroys the corpse directly, behind the controller's back, so its list still has an entry
  // whose object is gone.
  Engine::World::Destroy(gc->firstDoll.Get());
  Frames(1);
  // Now d3 and the new doll live and d2 is the one corpse: 2 + 1 = 3, which is not over the limit.
  ASSERT_NE(gc->CreateItem({0, 0, 4}), nullptr);
  Frames(1);
  EXPECT_TRUE(second) << "one corpse and two living dolls are not a crowd";

  gc->OnDollDead(d3->GetComponent<RagdollController>());
  // The death of d3 left one living doll and two corpses; this creation makes it 2 + 2 = 4, so d2,
  // dead longer than d3, has to go.
  ASSERT_NE(gc->CreateItem({0, 0, 4}), nullptr);
  Frames(1);
  EXPECT_FALSE(second) << "the earliest corpse still there goes";
  EXPECT_TRUE(third);
  EXPECT_EQ(gc->lstDollDead.size(), 1u);
}

TEST_F(GameControllerTest, ClearAllRemovesEverythingAndCountsZero) {
  gc->SetItemSelected(Slot("prop", Category_Item::Tools));
  Engine::Ref<GameObject> prop(gc->CreateItem({0, 0, 4}));
  Engine::Ref<GameObject> first(gc->firstDoll.Get());
  // Moves the first doll to the corpse list before clearing, so that ClearAll has to empty that
  // list as well as the living dolls and props.
  gc->OnDollDead(first->GetComponent<RagdollController>());
  ASSERT_EQ(gc->lstDollDead.size(), 1u);
  gc->ClearAll();
  Frames(1);
  EXPECT_FALSE(prop);
  EXPECT_FALSE(first) << "the authored first doll goes with the others, dead or alive";
  EXPECT_TRUE(gc->lstDollDead.empty()) << "no corpse is left to count towards the limit";
  EXPECT_EQ(gc->count_doll, 0);
  EXPECT_EQ(MainMenuController::Get()->dollCountText, "0/3");
}

TEST_F(GameControllerTest, DepthMappingClamps) {
  // The slider's 0 to 1 spans the markers at z -1 and 3, so 0.5 gives -1 + 0.5 * 4 = 1. Values
  // outside the range stop at the nearer marker.
  const std::vector<std::pair<float, float>> toDepth = {{0, -1}, {0.5f, 1}, {1, 3}, {1.5f, 3}, {-2, -1}};
  for (auto [v, z] : toDepth) EXPECT_FLOAT_EQ(gc->OnChangeDepthDragger(v), z) << v;
  // The inverse mapping: z 1 gives (1 + 1) / 4 = 0.5, and depths beyond the markers give 0 or 1.
  const std::vector<std::pair<float, float>> toSlider = {{-1, 0}, {1, 0.5f}, {3, 1}, {-5, 0}, {9, 1}};
  for (auto [z, v] : toSlider) EXPECT_FLOAT_EQ(gc->OnChangeDepthWithTouch(z), v) << z;
}

TEST_F(GameControllerTest, TwoTapPowersShareTheirPairingIdAndSelectionChangesStartOver) {
  auto* slot = Slot("port", Category_Item::Power, Item_Input_Type::Two_Click, "port", "port");
  gc->SetItemSelected(slot);
  gc->OnClickNoneDragger({0, 0, 4}, {0, 0, 0});
  EXPECT_EQ(gc->count_current_click, 1);
  const std::string firstId = gc->id_generate_power;
  EXPECT_GE(firstId.size(), 11u);
  // Selecting the very same slot again still resets the tap count. The port from the first tap
  // stays in the world without a partner.
  gc->SetItemSelected(slot);  // switching the selection starts over
  EXPECT_EQ(gc->count_current_click, 0);
  gc->OnClickNoneDragger({0, 0, 4}, {0, 0, 0});
  const std::string id = gc->id_generate_power;
  gc->OnClickNoneDragger({1, 0, 4}, {0, 0, 0});
  EXPECT_FALSE(gc->itemSelected) << "the second tap ends the selection";
  std::vector<Orvik::Power::PowerAction*> ports;
  // Three ports are expected: the unpaired one from the abandoned first tap at index 0, then the
  // finished pair.
  for (auto* p : Orvik::Power::PowerAction::lstPower) ports.push_back(p);
  ASSERT_EQ(ports.size(), 3u);
  // The id joins the template's prefix, the generated id both taps share, and the number of the
  // tap, which lets the two ends find each other and still be told apart.
  EXPECT_EQ(ports[1]->id, "port_" + id + "_1");
  EXPECT_EQ(ports[2]->id, "port_" + id + "_2");
}

TEST_F(GameControllerTest, HoldsStartOnlyOverTheFloorAndGoAfterRelease) {
  auto* slot = Slot("prop", Category_Item::Tools, Item_Input_Type::Hold, "prop");
  gc->SetItemSelected(slot);
  // The second argument says whether the pointer is over the floor; it decides both whether a hold
  // may begin and how the held object follows.
  gc->OnHoldNoneDragger({1, 0, 2}, false);
  EXPECT_FALSE(gc->objCreatedHold) << "a hold over a wall starts nothing";
  gc->OnHoldNoneDragger({1, 0, 2}, true);
  ASSERT_TRUE(gc->objCreatedHold);
  gc->OnHoldNoneDragger({5, 7, 9}, false);
  // The pointer is at (5, 7, 9), but y 0 and z 2 remain from the point where the hold began.
  EXPECT_EQ(gc->objCreatedHold->transform().position(), Vector3(5, 0, 2)) << "over a wall only x follows";
  Engine::Ref<GameObject> held(gc->objCreatedHold.Get());
  gc->OnReleaseInput();
  Frames(41);  // 2.05 game s at 1.5 x 1/30: the call ran at 2.0, the object goes at 2.1
  EXPECT_TRUE(held);
  // Two more frames bring the total to 43 * 0.05 = 2.15 game seconds, just past the removal at
  // 2.1.
  Frames(2);
  EXPECT_FALSE(held);
}

TEST_F(GameControllerTest, CrowdedExplosionsPauseEffectsAndRestoreTheStoredSwitch) {
  EXPECT_FALSE(gc->CheckScaleExplosive()) << "3 dolls never count as crowded";
  // Sets the count by hand, since creating dolls through the controller stops at 3 and could never
  // reach a crowd.
  gc->count_doll = 4;
  // Stores the effects as switched off before the pause begins, so the end of the pause must leave
  // the volume inactive.
  Orvik::Utils::GameUtils::SaveLocal(Orvik::Utils::KeyLocal::Effect, 0);
  EXPECT_TRUE(gc->CheckScaleExplosive());
  EXPECT_FALSE(gc->volumeProcess->activeSelf());
  // 45 frames are 2.25 game seconds, long enough for the pause to be over when the volume is
  // checked.
  Frames(45);
  EXPECT_FALSE(gc->volumeProcess->activeSelf()) << "switched off: stays off after the pause";
  Orvik::Utils::GameUtils::SaveLocal(Orvik::Utils::KeyLocal::Effect, 1);
  // The volume is still inactive from the first round, so finding it active below shows that the
  // end of the pause switched it on from the stored 1.
  EXPECT_TRUE(gc->CheckScaleExplosive());
  Frames(45);
  EXPECT_TRUE(gc->volumeProcess->activeSelf());
}

}  // namespace

namespace {

// The markers stand at z -12 and -5, so a slider value of 0.5 gives -12 + 0.5 * 7 = -8.5. Only z
// moves; the camera keeps its x and y, and values outside 0 to 1 stop at a marker.
TEST_F(GameControllerTest, CameraSliderMapsBetweenTheCameraMarkersAndClamps) {
  auto* markers = GameObject::Create("CamMarkers");
  auto* lo = GameObject::Create("lo", markers);
  auto* hi = GameObject::Create("hi", markers);
  lo->transform().SetPosition({0, 0, -12});
  hi->transform().SetPosition({0, 0, -5});
  gc->minPosCam = lo;
  gc->maxPosCam = hi;
  auto* camObj = GameObject::Create("Cam");
  camObj->transform().SetPosition({1, 3, -8});
  camObj->AddComponent<Engine::Camera>();
  auto* cc = camObj->AddComponent<CameraController>();
  const std::vector<std::pair<float, float>> cases = {{-1, -12}, {0, -12}, {0.5f, -8.5f}, {1, -5}, {2, -5}};
  for (auto [v, z] : cases) {
    cc->OnChangePosCam(v);
    EXPECT_EQ(camObj->transform().position(), Vector3(1, 3, z)) << v;
  }
}

// What leaves the sandbox for good is removed through the controller: a lost doll frees its
// slot, a lost corpse leaves the corpse list, and what is still in the room stays.
TEST_F(GameControllerTest, ObjectsLostBelowTheFloorOrFarAwayAreRemovedAndFreeTheirSlots) {
  auto* guard = gc->gameObject()->GetComponent<SceneBoundsGuard>();
  ASSERT_NE(guard, nullptr) << "every sandbox gets the guard";
  gc->SetItemSelected(Slot("doll", Category_Item::Doll));
  GameObject* fallen = gc->CreateItem({0, 0, 4});
  GameObject* corpse = gc->CreateItem({0, 0, 4});
  ASSERT_TRUE(fallen && corpse);
  EXPECT_EQ(gc->count_doll, 3);
  // Leaves two living dolls, the first and the one about to fall, plus one corpse, so the living
  // and dead paths are both tested.
  gc->OnDollDead(corpse->GetComponent<RagdollController>());
  gc->SetItemSelected(Slot("prop", Category_Item::Tools));
  struct Case {
    const char* what;
    Vector3 where;
    bool lost;
  };
  // The last case is about 212 units away in a straight line although neither coordinate passes
  // 199, so a limit applied to each axis alone would miss it. The cases on either side of each
  // limit pin it down to a narrow range.
  const std::vector<Case> cases = {
      {"just above the fall limit", {0, -19.5f, 0}, false}, {"past the fall limit", {0, -20.5f, 0}, true},
      {"inside the distance", {199, 0, 0}, false},          {"far off", {0, 150, 150}, true},
  };
  // Pairs each prop with its case by pointer, which stays valid because the cases vector is const
  // and never grows.
  std::vector<std::pair<Engine::Ref<GameObject>, const Case*>> props;
  for (const auto& c : cases) {
    GameObject* p = gc->CreateItem({0, 0, 4});
    ASSERT_NE(p, nullptr);
    // The prop template has no body, so nothing makes it fall from the place it is given here.
    p->transform().SetPosition(c.where);
    props.emplace_back(p, &c);
  }
  Engine::Ref<GameObject> fallenRef(fallen), corpseRef(corpse);
  // The doll is lost by falling and the corpse by distance, so each kind of limit is also met by a
  // tracked doll.
  fallen->transform().SetPosition({0, -40, 0});
  corpse->transform().SetPosition({500, 0, 0});
  // Gives the guard several frames to notice the lost objects and for their removal to take
  // effect.
  Frames(10);
  for (auto& [ref, c] : props) EXPECT_EQ(!ref, c->lost) << c->what;
  EXPECT_FALSE(fallenRef);
  EXPECT_FALSE(corpseRef);
  EXPECT_TRUE(gc->firstDoll) << "the doll in the room stays";
  EXPECT_EQ(gc->count_doll, 1) << "the fallen doll's slot is free again";
  EXPECT_EQ(MainMenuController::Get()->dollCountText, "1/3");
  EXPECT_TRUE(gc->lstDollDead.empty());
  // The list of created dolls shrinks together with the count, leaving just the first doll.
  EXPECT_EQ(gc->lstDollCreated.size(), 1u);
  EXPECT_EQ(gc->lstObjCreated.size(), 2u) << "the two props still in bounds";
}

}  // namespace
