#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "common/LayerGame.h"
#include "control/CameraController.h"
#include "control/GameController.h"
#include "control/InputController.h"
#include "common/KeyLocal.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/physics/SpringJoint.h"
#include "engine/ragdoll/HumanBones.h"
#include "engine/ragdoll/RagdollAnimator.h"
#include "engine/render/Screen.h"
#include "items/ProjectilesAction.h"
#include "ragdoll/ActionDragDoll.h"
#include "ragdoll/RagdollController.h"
#include "ui/MainMenuController.h"

using namespace Engine;
using Orvik::Action::DraggerDoll;
using Orvik::Action::DraggerItem;
using Orvik::Action::ItemType;
using Orvik::Controller::GameController;
using Orvik::Controller::InputController;
using Orvik::Controller::MainMenuController;
using Orvik::Controller::RagdollController;
using Engine::HumanBone;
using Engine::RagdollAnimator;

namespace {

// The shipped sandbox scene, driven by scripted touches at 1280 x 720.
class InputControllerTest : public ::testing::Test {
 protected:
  static constexpr int kW = 1280, kH = 720;

  void SetUp() override { Load(); }
  void TearDown() override {
    TouchInput::Get().Clear();
    World::Get().Reset();
  }
  void Load() {
    World::Get().Reset();
    Templates::ClearCache();
    Time::Reset();
    Screen::Set(kW, kH, 160);
    TouchInput::Get().Install();
    TouchInput::Get().Clear();
    TouchInput::Get().SetScreenSize(kW, kH);
    // A returning player: the first run's tutorial would hold every tap on the scene.
    Settings::SetInt(Orvik::Utils::KeyLocal::First_Tut, 1);
    ASSERT_NE(SceneManager::LoadScene("SandboxScene"), nullptr);
    Frames(30);  // past the double-tap window of the start
    input = InputController::Get();
    gc = GameController::Get();
    menu = MainMenuController::Get();
    ASSERT_TRUE(input && gc && menu);
    anchor = input->draggerSpringJoint.Get();
    ASSERT_NE(anchor, nullptr);
  }
  void Frames(int n, float dt = 1 / 60.0f) {
    for (int i = 0; i < n; ++i) World::Get().Step(dt);
  }
  static void Touch(TouchPhase phase, Vector2 p, int finger = 0) { TouchInput::Get().ScriptTouch(finger, phase, p); }
  void Tap(Vector2 p) {
    Touch(TouchPhase::Began, p);
    Frames(1);
    Touch(TouchPhase::Ended, p);
    Frames(2);
  }
  static Vector2 ScreenOf(const Vector3& world) {
    return Vector2(Orvik::Controller::CameraController::Get()->GetCamera()->WorldToScreenPoint(world));
  }
  DraggerItem* Prop(const Vector3& pos, ItemType type = ItemType::None) {
    GameObject* o = Templates::Instantiate("crate", gc->sceneContainer.Get());
    o->transform().SetPosition(pos);
    auto* item = o->GetComponent<DraggerItem>();
    item->itemType = type;
    Frames(2);
    return item;
  }
  // A one-bone doll standing in the air.
  DraggerDoll* Doll(const Vector3& pos) {
    GameObject* root = GameObject::Create("Doll", gc->sceneContainer.Get());
    root->AddComponent<RagdollController>();
    GameObject* head = GameObject::Create("Head", root);
    head->SetLayer(Orvik::Utils::LayerGame::Ragdoll_path);
    head->transform().SetPosition(pos);
    head->AddComponent<BoxCollider>()->SetSize(Vector3(0.4f));
    head->AddComponent<RigidBody>()->SetKinematic(true);
    auto* bone = head->AddComponent<DraggerDoll>();
    Frames(2);
    return bone;
  }
  // The capsule doll standing on the floor with its posture component and a drag handle on
  // every physical bone; returns the head's.
  DraggerDoll* CapsuleDoll(const Vector3& pos) {
    GameObject* root = GameObject::Create("Doll", gc->sceneContainer.Get());
    root->transform().SetPosition(pos);
    root->AddComponent<RagdollController>();
    GameObject* body = Templates::Instantiate("capsule_doll", root, pos, Quaternion(1, 0, 0, 0));
    auto* ragdoll = body->GetComponent<RagdollAnimator>();
    auto* posture = body->GetComponent<Orvik::Action::ActionDragDoll>();
    if (!posture) posture = body->AddComponent<Orvik::Action::ActionDragDoll>();
    posture->ragdoll = ragdoll;
    posture->autoGetUp = false;
    Frames(3);
    const auto& bones = ragdoll->allBones();
    for (size_t i = 0; i < bones.size(); ++i) {
      GameObject* obj = bones[i].object.Get();
      if (!obj || !bones[i].body || obj->GetComponent<DraggerDoll>()) continue;
      auto* handle = obj->AddComponent<DraggerDoll>();
      handle->ragdoll_id = posture->ragdoll_id;
      handle->Initialize(posture, static_cast<int>(i), nullptr);
    }
    Frames(60);  // standing
    return ragdoll->FindBone(int(HumanBone::Head))->object->GetComponent<DraggerDoll>();
  }
  static float Lowest(RagdollAnimator* r) {
    float y = 1e9f;
    for (const auto& b : r->allBones()) y = std::min(y, b.body->worldCenterOfMass().y);
    return y;
  }
  size_t Created() const { return gc->sceneContainer->children().size(); }
  void SelectCrate() {
    auto entry = std::make_shared<Orvik::Data::SO::ItemDataSO>();
    entry->id = entry->templateDrag = "crate";
    entry->category = Orvik::Data::SO::Category_Item::Tools;
    entry->input_Type = Orvik::Data::SO::Item_Input_Type::Click;
    auto* slot = GameObject::Create("Slot")->AddComponent<Orvik::UI::ItemSlotUI>();
    slot->SetData(entry);
    gc->SetItemSelected(slot);
  }

  InputController* input = nullptr;
  GameController* gc = nullptr;
  MainMenuController* menu = nullptr;
  DraggerItem* anchor = nullptr;
};

// A dragged item is drawn 0.11 of the screen width toward the middle of the screen, so the
// finger does not cover it: right of a finger on the left half, left of one on the right.
TEST_F(InputControllerTest, HeldItemsAreDrawnShiftedTowardTheMiddleByAFractionOfTheScreenWidth) {
  for (float x : {-1.5f, 1.5f}) {
    SCOPED_TRACE(testing::Message() << "crate at x " << x);
    Load();
    DraggerItem* crate = Prop(Vector3(x, 0.3f, 2));
    const Vector2 grip = ScreenOf(Vector3(x, 0.3f, 1.7f));
    Touch(TouchPhase::Began, grip);
    Frames(1);
    ASSERT_EQ(input->draggerObj.Get(), crate);
    const Vector2 finger = grip + Vector2(0, 200);
    for (int i = 1; i <= 30; ++i) {
      Touch(TouchPhase::Moved, grip + (finger - grip) * (i / 30.0f));
      Frames(1);
    }
    Frames(90);
    const Vector3 shift = InputController::HeldItemShift(finger.x, kW, input->touchOffset);
    EXPECT_NEAR(input->touchOffset, 0.11f * kW, 1e-3f);
    EXPECT_GT(shift.x * (finger.x < kW / 2 ? 1 : -1), 0) << "toward the middle";
    // The crate hangs on its spring off the point it is drawn to, which puts its grip up to a
    // sixth of the shift away from that point on screen.
    EXPECT_NEAR(ScreenOf(crate->GetLocalAnchor()).x, finger.x + shift.x, 0.25f * input->touchOffset);
    Touch(TouchPhase::Ended, finger);
    Frames(2);
  }
}

// The shift turns over smoothly across the middle instead of flipping: sideways toward the
// middle beyond twice the shift from it, straight up at the middle. Swept across the screen a
// pixel at a time, the drawn point never jumps, never goes against the finger and never comes
// close to it.
TEST_F(InputControllerTest, TheHeldItemShiftTurnsSmoothlyAcrossTheMiddle) {
  const float w = 1280, offset = 0.11f * w, mid = w / 2;
  struct Case {
    float x;
    Vector3 shift;
  } cases[] = {{0, {offset, 0, 0}},
               {mid - 2 * offset, {offset, 0, 0}},
               {mid, {0, offset, 0}},
               {mid + offset, {-offset / 2, 0.75f * offset, 0}},
               {mid + 2 * offset, {-offset, 0, 0}},
               {w, {-offset, 0, 0}}};
  for (const Case& c : cases) {
    const Vector3 s = InputController::HeldItemShift(c.x, w, offset);
    EXPECT_NEAR(glm::distance(s, c.shift), 0, 1e-3f) << c.x;
  }
  Vector3 last = Vector3(0) + InputController::HeldItemShift(0, w, offset);
  float biggestStep = 0;
  for (float x = 1; x <= w; x += 1) {
    const Vector3 drawn = Vector3(x, 0, 0) + InputController::HeldItemShift(x, w, offset);
    EXPECT_GT(glm::length(drawn - Vector3(x, 0, 0)), 0.86f * offset) << x;
    EXPECT_GT(drawn.x, last.x) << "with the finger, at " << x;
    biggestStep = std::max(biggestStep, glm::distance(drawn, last));
    last = drawn;
  }
  EXPECT_LT(biggestStep, 1.2f) << "no jump at the middle";
}

// What counts as a tap on empty floor: placing the selected entry shows it.
TEST_F(InputControllerTest, TapsOnTheFloorPlaceTheSelectedEntry) {
  const Vector2 floor(640, 120);
  struct Case {
    const char* what;
    float restSeconds;
    float lastMove;
    bool justReleased;
    bool placed;
  } cases[] = {
      {"quick tap", 0, 0, false, true},
      {"rests 0.45 s: a hold", 0.45f, 0, false, false},
      {"rests 0.45 s, lifted soon after a release", 0.45f, 0, true, true},
      {"rests 0.6 s, lifted soon after a release: too long", 0.6f, 0, true, false},
      {"last frame moved 3 px", 0.1f, 3, false, true},
      {"last frame moved 4 px", 0.1f, 4, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load();
    SelectCrate();
    const size_t before = Created();
    Touch(TouchPhase::Began, floor);
    Frames(1);
    // The sandbox runs faster than real time: count frames in game seconds.
    const float frame = Time::timeScale / 60.0f;
    Frames(static_cast<int>(std::lround(c.restSeconds / frame)));
    SCOPED_TRACE(testing::Message() << "rested " << input->timeCountModeFirst << " s");
    if (c.justReleased) input->lastTapTimeFirst = static_cast<float>(Time::time());
    const Vector2 end = floor + Vector2(c.lastMove, 0);
    if (c.lastMove > 0) Touch(TouchPhase::Moved, end);
    Touch(TouchPhase::Ended, end);
    Frames(3);
    EXPECT_EQ(Created() - before, c.placed ? 1u : 0u);
  }
}

// Lifting the finger lets go there and then: a tap that begins the very next frame, with no
// frame without a finger in between, is a tap on the floor and places the selected entry.
TEST_F(InputControllerTest, ATapRightAfterLettingGoOfAnItemIsATapOnTheFloor) {
  DraggerItem* crate = Prop(Vector3(-1.5f, 0.3f, 2));
  const Vector2 grip = ScreenOf(Vector3(-1.5f, 0.3f, 1.7f));
  Touch(TouchPhase::Began, grip);
  Frames(1);
  ASSERT_EQ(input->draggerObj.Get(), crate);
  Touch(TouchPhase::Ended, grip);
  Frames(1);
  SelectCrate();  // grabbing an item clears the selection
  const size_t before = Created();
  const Vector2 floor(640, 120);
  Touch(TouchPhase::Began, floor);
  Frames(1);
  Touch(TouchPhase::Ended, floor);
  Frames(3);
  EXPECT_EQ(Created() - before, 1u);
}

// Grab, drag and release a crate: the anchor appears at the grip, the crate hangs on a
// spring under the shifted finger, the guide line runs between them, and letting go frees it.
TEST_F(InputControllerTest, DraggingACrateHangsItOnTheFingerAnchor) {
  DraggerItem* crate = Prop(Vector3(-1.5f, 0.3f, 2));
  const Vector2 grip = ScreenOf(Vector3(-1.5f, 0.3f, 1.7f));
  Touch(TouchPhase::Began, grip);
  Frames(1);
  EXPECT_EQ(input->draggerObj.Get(), crate);
  EXPECT_TRUE(anchor->gameObject()->activeSelf());
  ASSERT_NE(crate->springJointObj.Get(), nullptr);
  EXPECT_EQ(crate->springJointObj->connectedBody(), anchor->GetRigidbody());

  const Vector2 finger = grip + Vector2(0, 200);
  for (int i = 1; i <= 30; ++i) {
    Touch(TouchPhase::Moved, grip + (finger - grip) * (i / 30.0f));
    Frames(1);
  }
  Frames(90);
  auto* line = input->lineJointDragger.Get();
  EXPECT_TRUE(line->gameObject()->activeSelf());
  EXPECT_NEAR(glm::distance(line->GetPosition(1), crate->GetLocalAnchor()), 0, 1e-4f);
  EXPECT_NEAR(glm::distance(line->GetPosition(0), anchor->draggingMousePos), 0, 1e-4f);
  // Left of the middle, so drawn to the right of the finger (and up a little, this near it).
  const Vector2 anchorOnScreen = ScreenOf(anchor->transform().position());
  const Vector3 shift = InputController::HeldItemShift(finger.x, kW, input->touchOffset);
  EXPECT_GT(shift.x, 0);
  // The anchor chases its point on a spring: within a tenth of the shift of it.
  EXPECT_NEAR(anchorOnScreen.x, finger.x + shift.x, 0.1f * input->touchOffset);
  EXPECT_NEAR(anchorOnScreen.y, finger.y + shift.y, 0.1f * input->touchOffset);
  EXPECT_LT(glm::distance(crate->GetLocalAnchor(), anchor->transform().position()), 0.6f) << "hangs on the joint";
  EXPECT_GT(crate->springJointObj->spring, 1500);

  Touch(TouchPhase::Ended, finger);
  Frames(2);
  EXPECT_EQ(input->draggerObj.Get(), nullptr);
  EXPECT_FALSE(anchor->gameObject()->activeSelf());
  EXPECT_FALSE(line->gameObject()->activeSelf());
  EXPECT_EQ(crate->gameObject()->GetComponent<SpringJoint>(), nullptr);
  EXPECT_EQ(crate->GetRigidbody()->constraints(), RigidbodyConstraints::None);
  EXPECT_EQ(gc->GetDraggerActionBar(), nullptr) << "a drag is no tap";
}

// A tap on an item opens the action bar for blades and firearms only; in delete mode it
// removes the item; the interface flag blocks taps but not grabbing.
TEST_F(InputControllerTest, TapsOnItemsOpenTheBarDeleteOrAreBlocked) {
  struct Case {
    ItemType type;
    bool deleteMode;
    bool clickUi;
    bool opensBar;
    bool deleted;
  } cases[] = {
      {ItemType::Stabbing, false, false, true, false}, {ItemType::Firearm, false, false, true, false},
      {ItemType::Explosive, false, false, false, false}, {ItemType::None, false, false, false, false},
      {ItemType::None, true, false, false, true},       {ItemType::Firearm, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " delete " << c.deleteMode << " ui " << c.clickUi);
    Load();
    DraggerItem* item = Prop(Vector3(0, 0.3f, 2), c.type);
    Ref<GameObject> obj(item->gameObject());
    menu->is_delete_item = c.deleteMode;
    input->SetClickUI(c.clickUi);
    const Vector2 p = ScreenOf(Vector3(0, 0.3f, 1.7f));
    Touch(TouchPhase::Began, p);
    Frames(1);
    EXPECT_EQ(input->draggerObj.Get(), item) << "grabbing always works";
    Touch(TouchPhase::Ended, p);
    Frames(2);
    EXPECT_EQ(gc->GetDraggerActionBar() == item && obj, c.opensBar);
    EXPECT_EQ(!obj, c.deleted);
    if (c.deleted) {
      EXPECT_FALSE(menu->is_delete_item) << "delete mode ends";
    }
  }
}

// Doll bones: a tap opens the bar for a living doll only, delete mode never deletes one.
TEST_F(InputControllerTest, TapsOnDollsOpenTheBarOnlyWhileAlive) {
  struct Case {
    bool dead;
    bool deleteMode;
    bool opensBar;
  } cases[] = {{false, false, true}, {true, false, false}, {false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dead " << c.dead << " delete " << c.deleteMode);
    Load();
    DraggerDoll* head = Doll(Vector3(1, 1.5f, 2));
    head->GetRagdoll()->is_dead = c.dead;
    menu->is_delete_item = c.deleteMode;
    Ref<GameObject> obj(head->gameObject());
    Tap(ScreenOf(Vector3(1, 1.5f, 1.8f)));
    EXPECT_EQ(gc->GetDraggerActionBar() == head, c.opensBar);
    EXPECT_TRUE(obj);
    EXPECT_EQ(menu->is_delete_item, c.deleteMode);
  }
}

// A bone is not pulled while the finger rests or stays within 5 pixels of where it took the
// bone; the first frame beyond that starts the drag, however slowly the finger got there.
TEST_F(InputControllerTest, ABoneDragStartsOnceTheFingerIsMoreThanFivePixelsAway) {
  Doll(Vector3(-1, 1.5f, 2));
  Vector2 p = ScreenOf(Vector3(-1, 1.5f, 1.8f));
  Touch(TouchPhase::Began, p);
  Frames(1);
  ASSERT_NE(dynamic_cast<DraggerDoll*>(input->draggerObj.Get()), nullptr);
  EXPECT_TRUE(anchor->isDraggingDoll);
  const Vector3 start = anchor->draggingMousePos;
  Frames(10);
  for (int i = 0; i < 5; ++i) {
    p.x += 1;
    Touch(TouchPhase::Moved, p);
    Frames(1);
  }
  EXPECT_EQ(anchor->draggingMousePos, start) << "5 pixels away is not enough";
  EXPECT_FALSE(input->lineJointDragger->gameObject()->activeSelf());
  p.x += 1;
  Touch(TouchPhase::Moved, p);
  Frames(1);
  EXPECT_NE(anchor->draggingMousePos, start) << "a creeping finger starts the drag too";
  EXPECT_TRUE(input->lineJointDragger->gameObject()->activeSelf());
}

// Taking a standing doll by the head: nothing happens while the finger rests; the first real
// move lets the doll go limp, even though by then the joint's slack has pushed the head out
// from under the finger; it hangs from the grip below the finger, the guide line running from
// the finger's target to the grip; let go, it drops to the floor.
TEST_F(InputControllerTest, ADollDraggedByTheHeadHangsLimpAndFallsWhenLetGo) {
  DraggerDoll* head = CapsuleDoll(Vector3(0, 0, 2));
  ASSERT_NE(head, nullptr);
  RagdollAnimator* ragdoll = head->ragdoll.Get();
  Orvik::Action::ActionDragDoll* posture = head->Parent.Get();
  RigidBody* headBody = head->GetBone()->body.Get();
  ASSERT_GT(headBody->position().y, 1.3f) << "standing";

  Vector2 p = ScreenOf(headBody->worldCenterOfMass());
  Touch(TouchPhase::Began, p);
  Frames(1);
  ASSERT_EQ(input->draggerObj.Get(), head);
  SpringJoint* joint = anchor->gameObject()->GetComponent<SpringJoint>();
  ASSERT_NE(joint, nullptr) << "the joint lives on the anchor";
  EXPECT_EQ(joint->connectedBody(), headBody);
  Frames(20);
  EXPECT_FALSE(head->wasDragging);
  EXPECT_FALSE(ragdoll->isFreeFall()) << "a resting finger leaves the doll standing";

  const Vector2 to = p + Vector2(300, 220);
  for (int i = 1; i <= 40; ++i) {
    Touch(TouchPhase::Moved, p + (to - p) * (i / 40.0f));
    Frames(1);
    if (i == 1) {
      EXPECT_TRUE(head->wasDragging);
      EXPECT_TRUE(posture->dragging);
      EXPECT_TRUE(ragdoll->isFreeFall());
    }
  }
  // Held still, the doll swings on the grip and settles; watch it for a while.
  bool limp = true, below = true, lifted = true;
  float longest = 0, meanLength = 0, meanDx = 0, chase = 0;
  const int hold = 240, settled = 120;
  for (int i = 0; i < hold; ++i) {
    Frames(1);
    const Vector3 grip = head->GetLocalAnchor();
    const Vector3 pelvis = ragdoll->FindBone(int(HumanBone::Pelvis))->body->position();
    const float length = glm::distance(grip, anchor->transform().position());
    limp = limp && ragdoll->isFreeFall() && posture->dragging;
    below = below && pelvis.y < grip.y - 0.3f;
    lifted = lifted && Lowest(ragdoll) > 0.3f;
    longest = std::max(longest, length);
    if (i >= hold - settled) {
      meanLength += length / settled;
      meanDx += (pelvis.x - grip.x) / settled;
      chase = std::max(chase, glm::distance(anchor->transform().position(), anchor->draggingMousePos));
    }
  }
  std::printf("held: joint %.2f m long on average, %.2f m at most; pelvis %.2f m to the side of the grip; anchor "
              "%.3f m from its target, %.1f px from the finger\n",
              meanLength, longest, meanDx, chase, glm::distance(ScreenOf(anchor->transform().position()), to));
  EXPECT_TRUE(limp) << "limp while held";
  EXPECT_TRUE(below) << "the body hangs below the head";
  EXPECT_TRUE(lifted) << "feet off the floor";
  // The spring lets the grip hang up to 1 m from the anchor and then carries the doll's
  // weight on its stretch.
  EXPECT_GT(meanLength, 0.9f);
  EXPECT_LT(meanLength, 1.6f);
  EXPECT_LT(longest, 2.2f);
  EXPECT_LT(std::abs(meanDx), 0.25f) << "straight down";
  EXPECT_LT(chase, 0.05f) << "the doll does not pull the anchor off its target";
  const Vector3 grip = head->GetLocalAnchor();
  auto* line = input->lineJointDragger.Get();
  EXPECT_TRUE(line->gameObject()->activeSelf());
  EXPECT_NEAR(glm::distance(line->GetPosition(0), anchor->draggingMousePos), 0, 1e-4f);
  EXPECT_NEAR(glm::distance(line->GetPosition(1), grip), 0, 1e-4f);
  EXPECT_EQ(head->velocityDrag, anchor->velocityDrag);

  Touch(TouchPhase::Ended, to);
  Frames(1);
  EXPECT_FALSE(head->wasDragging);
  EXPECT_FALSE(posture->dragging);
  EXPECT_FALSE(anchor->gameObject()->activeSelf());
  EXPECT_FALSE(line->gameObject()->activeSelf());
  EXPECT_EQ(joint->connectedBody(), nullptr);
  Frames(90);
  EXPECT_LT(Lowest(ragdoll), 0.2f) << "dropped to the floor";
  EXPECT_LT(headBody->position().y, 1.0f);
}

// After a doll is let go its joint stays on the anchor, also when the doll was removed while
// held; during the next item drag it must not tie the anchor to where it last held a bone.
TEST_F(InputControllerTest, AnItemDragAfterADollDragKeepsTheAnchorOnTheFinger) {
  for (bool removedWhileHeld : {false, true}) {
    SCOPED_TRACE(removedWhileHeld ? "doll removed while held" : "doll let go");
    Load();
    DraggerDoll* head = CapsuleDoll(Vector3(2, 0, 2));
    Vector2 p = ScreenOf(head->GetBone()->body->worldCenterOfMass());
    Touch(TouchPhase::Began, p);
    Frames(1);
    for (int i = 0; i < 10; ++i) {
      p.y += 10;
      Touch(TouchPhase::Moved, p);
      Frames(1);
    }
    if (removedWhileHeld) {
      World::Destroy(head->GetRagdoll()->gameObject());
      Frames(5);
    }
    Touch(TouchPhase::Ended, p);
    Frames(30);

    DraggerItem* crate = Prop(Vector3(-3, 0.3f, 2));
    const Vector2 grip = ScreenOf(Vector3(-3, 0.3f, 1.7f));
    Touch(TouchPhase::Began, grip);
    Frames(1);
    ASSERT_EQ(input->draggerObj.Get(), crate);
    const Vector2 finger = grip + Vector2(0, 250);
    for (int i = 1; i <= 30; ++i) {
      Touch(TouchPhase::Moved, grip + (finger - grip) * (i / 30.0f));
      Frames(1);
    }
    Frames(60);  // the anchor closes its gap in about 0.2 s
    EXPECT_LT(glm::distance(anchor->transform().position(), anchor->draggingMousePos), 0.03f)
        << "the anchor is on its target";
    Touch(TouchPhase::Ended, finger);
    Frames(2);
  }
}

// A touch the system cancels drops what it held like a lift: the doll is let go and the next
// grab starts its own drag at its own grip.
TEST_F(InputControllerTest, ACancelledTouchLetsGoAndTheNextGrabStartsAfresh) {
  DraggerDoll* head = CapsuleDoll(Vector3(-1.5f, 0, 2));
  Vector2 p = ScreenOf(head->GetBone()->body->worldCenterOfMass());
  Touch(TouchPhase::Began, p);
  Frames(1);
  for (int i = 0; i < 5; ++i) {
    p.y += 10;
    Touch(TouchPhase::Moved, p);
    Frames(1);
  }
  ASSERT_TRUE(head->wasDragging);
  Touch(TouchPhase::Canceled, p);
  Frames(3);
  EXPECT_EQ(input->draggerObj.Get(), nullptr);
  EXPECT_FALSE(head->wasDragging);
  EXPECT_FALSE(head->Parent->dragging);
  EXPECT_FALSE(anchor->wasDragging);
  EXPECT_FALSE(anchor->gameObject()->activeSelf());

  DraggerItem* crate = Prop(Vector3(2, 0.3f, 2));
  const Vector3 grip(2, 0.3f, 1.7f);
  Touch(TouchPhase::Began, ScreenOf(grip));
  Frames(1);
  ASSERT_EQ(input->draggerObj.Get(), crate);
  EXPECT_LT(glm::distance(anchor->dragStartPos, grip), 0.05f) << "the anchor's plane goes through the new grip";
  Touch(TouchPhase::Ended, ScreenOf(grip));
  Frames(2);
}

// A second finger swiping down pulls a held doll toward the camera, never nearer than max_Z.
TEST_F(InputControllerTest, SecondFingerSwipeMovesADollInDepthUpToMaxZ) {
  Doll(Vector3(0, 1.5f, 2));
  Touch(TouchPhase::Began, ScreenOf(Vector3(0, 1.5f, 1.8f)));
  Frames(1);
  const float camZ = Orvik::Controller::CameraController::Get()->GetCameraPosition().z;
  const float startZ = anchor->dragStartPos.z;
  Vector2 second(1000, 300);
  Touch(TouchPhase::Began, second, 1);
  Frames(1, 1 / 30.0f);
  second.y += 60;
  Touch(TouchPhase::Moved, second, 1);
  Frames(1, 1 / 30.0f);
  EXPECT_GT(anchor->dragStartPos.z, startZ) << "an upward swipe pushes away";
  for (int i = 0; i < 6; ++i) {
    second.y -= 110;
    Touch(TouchPhase::Moved, second, 1);
    Frames(1, 1 / 30.0f);
  }
  EXPECT_FLOAT_EQ(anchor->dragStartPos.z, camZ + input->max_Z);
}

// With a firearm held, a short second touch fires one aimed shot; a long one aims with
// automatic fire and the marker until it lifts.
TEST_F(InputControllerTest, SecondFingerTapShootsOnceAndHoldAimsWithAutoFire) {
  DraggerItem* gun = Prop(Vector3(-2, 0.3f, 2), ItemType::Firearm);
  auto* launcher = gun->gameObject()->AddComponent<Orvik::Action::ProjectilesAction>();
  Touch(TouchPhase::Began, ScreenOf(Vector3(-2, 0.3f, 1.7f)));
  Frames(5);
  const Vector2 target(900, 150);

  Touch(TouchPhase::Began, target, 1);
  Frames(3);
  Touch(TouchPhase::Ended, target, 1);
  Frames(1);
  EXPECT_FALSE(launcher->IsAutoFire);
  EXPECT_TRUE(gun->isStartLookup) << "looks at the tapped point until the shot";
  Frames(6);
  EXPECT_FALSE(gun->isStartLookup);

  Touch(TouchPhase::Began, target, 1);
  Frames(25);
  EXPECT_EQ(input->touchModeSecond, InputController::TouchMode::Hold_Mode);
  EXPECT_TRUE(input->draggerObj);
  EXPECT_TRUE(launcher->IsAutoFire);
  EXPECT_TRUE(input->muzzleTouch->activeSelf());
  EXPECT_TRUE(gun->isStartLookup);
  EXPECT_FALSE(gun->GetRigidbody()->useGravity()) << "frozen while aiming";
  Touch(TouchPhase::Ended, target, 1);
  Frames(1);
  EXPECT_FALSE(launcher->IsAutoFire);
  EXPECT_FALSE(input->muzzleTouch->activeSelf());
  EXPECT_FALSE(gun->isStartLookup);
  EXPECT_TRUE(gun->GetRigidbody()->useGravity());
}

// The depth slider shows while a blade is held and moves the drag plane.
TEST_F(InputControllerTest, TheDepthSliderFollowsABladeAndMovesItsPlane) {
  auto* slider = menu->sliderChangeDepth.Get();
  ASSERT_NE(slider, nullptr);
  EXPECT_FALSE(slider->gameObject()->activeSelf());
  Prop(Vector3(2, 0.3f, 2), ItemType::Stabbing);
  Touch(TouchPhase::Began, ScreenOf(Vector3(2, 0.3f, 1.7f)));
  Frames(1);
  EXPECT_TRUE(slider->gameObject()->activeSelf());
  EXPECT_NEAR(slider->value(), gc->OnChangeDepthWithTouch(anchor->dragStartPos.z), 1e-4f);
  slider->SetValue(1);
  EXPECT_NEAR(anchor->dragStartPos.z, gc->OnChangeDepthDragger(1), 1e-4f);
  Touch(TouchPhase::Ended, ScreenOf(Vector3(2, 0.3f, 1.7f)));
  Frames(2);
  EXPECT_FALSE(slider->gameObject()->activeSelf());
}

}  // namespace
