/*
 * Checks the action bar that a double click on an object opens: which bar appears for a doll or an
 * item, and what its buttons do to the doll. Open hands the object's drag action to the game
 * controller and lets game time run; Shown then reads back which of the three bars is active.
 * SetUp builds a new floor, controller and menu for each test, and has to run a few frames before
 * the menu and its bar can be fetched.
 */
#include <gtest/gtest.h>

#include "control/GameController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/ragdoll/HumanBones.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "items/DraggerItem.h"
#include "items/StabbingAction.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/DraggerDoll.h"
#include "ragdoll/RagdollController.h"
#include "ragdoll/RagdollEquipment.h"
#include "ui/MainMenuController.h"
#include "ui/PopupBarAction.h"

namespace {

using namespace Engine;
using Orvik::Action::DraggerDoll;
using Orvik::Action::DraggerItem;
using Orvik::Controller::GameController;
using Orvik::Controller::MainMenuController;
using Orvik::Controller::RagdollController;
using Orvik::UI::ActionBar::PopupBarAction;

// The sandbox's controller and menu overlay on a floor, with game-time frames.
class PopupBarActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Get().Reset();
    Physics::ResetSettings();
    // The time scale is global, so TearDown sets it back to 1 for the tests that follow.
    Time::timeScale = 1.5f;
    GameObject* floor = GameObject::Create("Floor");
    floor->SetLayer(6);
    // The box is 1 high and centred at -0.5, which puts the floor's surface at y = 0.
    floor->transform().SetPosition(Vector3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>()->SetSize(Vector3(40, 1, 40));
    Templates::Instantiate("services");
    GameObject* o = GameObject::Create("GameController");
    gc = o->AddComponent<GameController>();
    // Named before the first frame runs, because the menu fetched below is created from it during
    // those frames.
    gc->templateMainMenu = "menu_overlay";
    Run(0.1f);
    menu = MainMenuController::Get();
    ASSERT_NE(menu, nullptr);
    bar = menu->popupBarAction.Get();
    ASSERT_NE(bar, nullptr);
  }
  void TearDown() override {
    World::Get().Reset();
    Time::timeScale = 1.0f;
  }
  // Waits on the game clock instead of counting steps, so the wait does not depend on the time
  // scale. The 1e-6 keeps a rounding error from adding one more step.
  static void Run(float seconds) {
    const double end = Time::time() + seconds;
    while (Time::time() < end - 1e-6) World::Get().Step(1.0f / 60.0f);
  }
  void Open(Orvik::Action::DragAction* selected) {
    gc->OnDoubleClickObj(selected);
    Run(0.05f);
  }
  // Which bar shows: "character", "firearm", "stabbing" or "".
  std::string Shown() const {
    // "closed" differs from "": the latter is a popup that is up with none of its bars active, as
    // expected for the crate.
    if (!bar->IsShown()) return "closed";
    if (bar->objCharacterBar->activeSelf()) return "character";
    if (bar->objFirearmBar->activeSelf()) return "firearm";
    if (bar->objStabbingBar->activeSelf()) return "stabbing";
    return "";
  }
  // What gets selected is a bone, not the doll object, so the root bone's dragger stands for the
  // doll.
  DraggerDoll* DollBone(GameObject* doll) {
    auto* c = doll->GetComponent<RagdollController>();
    return c->GetActionDragDoll()->GetRootBone()->GetComponent<DraggerDoll>();
  }

  GameController* gc = nullptr;
  MainMenuController* menu = nullptr;
  PopupBarAction* bar = nullptr;
};

// Each kind of object opens its own bar; an item of any other kind opens none.
TEST_F(PopupBarActionTest, EachObjectOpensItsBar) {
  GameObject* doll = Templates::Instantiate("Doll_red", nullptr, Vector3(0), Euler(0, 180, 0));
  Run(1.0f);
  struct Case {
    const char* what;
    // A function, so each item is created only when its case comes up.
    std::function<Orvik::Action::DragAction*()> make;
    const char* bar;
  } cases[] = {
      {"doll", [&] { return DollBone(doll); }, "character"},
      {"knife", [] { return Templates::Instantiate("knife", nullptr, Vector3(2, 0.2f, 0), Quaternion(1, 0, 0, 0))->GetComponent<DraggerItem>(); }, "stabbing"},
      {"pistol", [] { return Templates::Instantiate("firearm_pistol", nullptr, Vector3(-2, 0.2f, 0), Quaternion(1, 0, 0, 0))->GetComponent<DraggerItem>(); }, "firearm"},
      {"crate", [] { return Templates::Instantiate("crate", nullptr, Vector3(3, 0.5f, 2), Quaternion(1, 0, 0, 0))->GetComponent<DraggerItem>(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Orvik::Action::DragAction* selected = c.make();
    ASSERT_NE(selected, nullptr);
    Run(0.1f);
    Open(selected);
    EXPECT_EQ(Shown(), c.bar);
    // Closed after each case, so the next one cannot pass on a bar left open.
    bar->OnClosePopup();
  }
}

// Claim pressed while the doll already holds a weapon and another lies near changes nothing
// and leaves the bar open; auto attack flips the doll's switch and closes the bar.
TEST_F(PopupBarActionTest, ClaimWithAWeaponInHandChangesNothing) {
  GameObject* doll = Templates::Instantiate("Doll_red", nullptr, Vector3(0), Euler(0, 180, 0));
  Run(1.0f);
  auto* controller = doll->GetComponent<RagdollController>();
  auto* hand = controller->GetRagdollEquipment();
  hand->SetCanClaim();
  // Spawned close to the root bone; within the next half second the doll is expected to take it
  // without any button being pressed.
  GameObject* knife = Templates::Instantiate("knife", nullptr, controller->GetActionDragDoll()->GetRootBone()->transform().position() + Vector3(0, -0.6f, -0.2f), Quaternion(1, 0, 0, 0));
  Run(0.5f);
  ASSERT_TRUE(hand->HasWeapon());
  Templates::Instantiate("katana", nullptr, Vector3(1, 0.2f, 0), Quaternion(1, 0, 0, 0));
  Run(0.1f);
  Open(DollBone(doll));
  ASSERT_EQ(Shown(), "character");
  EXPECT_TRUE(bar->toggleCharClaimed->isOn()) << "shows that it holds one";
  bar->OnCharacterClaim();
  Run(0.3f);
  // Compares the object itself, so swapping the knife for the katana would fail even though the
  // doll would still be armed.
  EXPECT_EQ(hand->GetItemEquip()->EquipObject(), knife);
  EXPECT_EQ(Shown(), "character");

  bar->toggleCharAutoAtk->Press();
  EXPECT_TRUE(controller->auto_attack);
  // The switch flips at once, but the bar is given 0.2 s to close.
  Run(0.2f);
  EXPECT_EQ(Shown(), "closed");
}

// While the player drives a doll, taps do not open the bar; leaving hands control back.
TEST_F(PopupBarActionTest, DrivingADollKeepsTheBarShut) {
  GameObject* doll = Templates::Instantiate("Doll_red", nullptr, Vector3(0), Euler(0, 180, 0));
  Run(1.0f);
  Open(DollBone(doll));
  bar->OnCharacterController();
  Run(0.2f);
  EXPECT_TRUE(gc->is_joystick_control);
  EXPECT_TRUE(bar->popupJoystick->gameObject()->activeSelf());
  EXPECT_EQ(Shown(), "closed");
  // A second double click during joystick control must be ignored, or the bar would come up over
  // the controls.
  Open(DollBone(doll));
  EXPECT_EQ(Shown(), "closed");
  bar->OnCharacterHideController();
  EXPECT_FALSE(gc->is_joystick_control);
  EXPECT_FALSE(bar->popupJoystick->gameObject()->activeSelf());
  // Shows that the earlier refusal came from the driving mode, as the same doll opens the bar
  // again.
  Open(DollBone(doll));
  EXPECT_EQ(Shown(), "character");
}

}  // namespace
