/*
 * Drives the sandbox's item lists on the shared fixture: choosing categories, opening and closing
 * the panels, dragging entries into the scene and shifting the creation depth. A test presses a
 * control by name or scripts a finger, runs frames so that delayed handlers and slides can finish,
 * then reads the outcome from the game controller's selection and created-object lists or from the
 * panels' own state. One test changes the global screen size and another swaps the catalogue; the
 * others work on the shipped setup.
 */
#include <functional>

#include "audio/GameAudio.h"
#include "control/InputController.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "ListPanelFixture.h"
#include "ui/ButtonUI.h"
#include "ui/ItemSlotDragDrop.h"

namespace ListPanelsTest {

using Orvik::Controller::InputController;
using Orvik::Data::SO::Category_Item;
using Orvik::Data::SO::DataSandBox;
using Orvik::Data::SO::ItemDataSO;

namespace {
// Floor points in front of the camera, inside every entry's placement bounds.
const Vector2 kFloorA(400, 170), kFloorB(560, 190), kFloorC(700, 170), kFloorD(480, 230);
}  // namespace

// A slot turns its entry's margin into the screen rectangle where a drop may land; GetAvaiablePos
// then clamps x and y into that rectangle and passes z through.
TEST_F(ListPanelFixture, SlotBoundsComeFromTheEntryMarginOnAFullHdScreen) {
  struct Case {
    Vector2 margin;
    float minX, maxX, minY;
  };
  // Each axis falls back by itself: 192 x 0 keeps 192 on the left and 1920 - 192 = 1728 on the
  // right, while its missing height margin becomes 1080 / 4 = 270.
  const Case cases[] = {
      {{384, 270}, 384, 1536, 270},
      {{0, 0}, 384, 1536, 270},  // no margin authored: a fifth of the width, a quarter of the height
      {{192, 0}, 192, 1728, 270},
      {{0, 108}, 384, 1536, 108},
  };
  // Set before SetData, which works the bounds out from the current screen size.
  Screen::Set(1920, 1080, 160);
  GameObject* o = GameObject::Create("BoundsSlot");
  auto* slot = o->AddComponent<ItemSlotUI>();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.margin.x << " x " << c.margin.y);
    auto entry = std::make_shared<ItemDataSO>();
    entry->size = c.margin;
    slot->SetData(entry);
    EXPECT_FLOAT_EQ(slot->minX, c.minX);
    EXPECT_FLOAT_EQ(slot->maxX, c.maxX);
    EXPECT_FLOAT_EQ(slot->minY, c.minY);
    EXPECT_FLOAT_EQ(slot->maxY, 1080);  // no margin at the top
    EXPECT_EQ(slot->GetAvaiablePos(Vector3(0, 0, 4)), Vector3(c.minX, c.minY, 4));
    // 1900 lies past the right bound in every case, while 1079 is just under the top and stays as
    // it is.
    EXPECT_EQ(slot->GetAvaiablePos(Vector3(1900, 1079, 4)), Vector3(c.maxX, 1079, 4));
    EXPECT_EQ(slot->GetAvaiablePos(Vector3(960, 2000, 0)), Vector3(960, 1080, 0));
  }
  // The screen size is global and the other tests aim their touches at the fixture's own size, so
  // it is put back.
  Screen::Set(kW, kH, 160);
}

TEST_F(ListPanelFixture, OnlyTheMainPanelSelectsTheFirstEntryOfAnOpenedCategory) {
  // The sandbox opens with the doll list out and its first entry selected.
  ASSERT_NE(gc->itemSelected.Get(), nullptr);
  EXPECT_EQ(gc->itemSelected->data->id, "doll_red");
  EXPECT_NEAR(main->rtGroupList->anchoredPosition.x, main->posShowAll.x, 0.5f);
  ASSERT_TRUE(main->overlay);
  EXPECT_TRUE(main->overlay->activeSelf());

  Press("Category_tools");
  ASSERT_NE(gc->itemSelected.Get(), nullptr);
  EXPECT_EQ(gc->itemSelected->data->id, "crate") << "the first entry by order";
  // The selection is held as a base type, so the owning panel is reached through a cast; being a
  // reference cast, it throws on a mismatch instead of giving null.
  EXPECT_EQ(dynamic_cast<ItemSlotUI&>(*gc->itemSelected).groupItemController.Get(), main);

  gc->SetItemSelected(nullptr);
  // A tap on a control raises the touch input's interface-tap flag for a moment, so the scene
  // ignores it.
  InputController* input = InputController::Get();
  ASSERT_NE(input, nullptr);
  TouchInput::Get().ScriptTap(CentreOf("Category_props"));
  // Three frames are 0.06 s, within the 0.1 s the flag stays up; ten more make 0.26 s, well past
  // it.
  Frames(3);
  EXPECT_TRUE(input->IsClickUI());
  Frames(10);
  EXPECT_FALSE(input->IsClickUI());
  EXPECT_TRUE(extent->groupItemExtent->activeSelf());
  EXPECT_EQ(gc->itemSelected.Get(), nullptr) << "the extended panel selects nothing on its own";
  // Slots of the extended panel are addressed as SlotExtend_ plus the entry's id, those of the
  // main panel as Slot_ plus the id.
  Press("SlotExtend_ball");
  ASSERT_NE(gc->itemSelected.Get(), nullptr);
  EXPECT_EQ(gc->itemSelected->data->id, "ball");
  EXPECT_TRUE(gc->itemSelected->use_select);

  // The overlay closes both lists; the main panel keeps its category strip.
  Press("overlay");
  Frames(20);
  EXPECT_FALSE(extent->groupItemExtent->activeSelf());
  // Closing the list switches off its scroll view and slides the panel back to the strip, so both
  // are checked.
  EXPECT_FALSE(main->scrollRect->gameObject()->activeSelf());
  EXPECT_NEAR(main->rtGroupList->anchoredPosition.x, main->posShowCategory.x, 0.5f);
}

TEST_F(ListPanelFixture, TheShowGroupTabTogglesBetweenHiddenAndTheCategoryStrip) {
  ASSERT_TRUE(main->overlay->activeSelf()) << "the sandbox opens with a list out";
  // Starting with a list out, the first press hides the whole panel, the second brings back only
  // the strip and the third hides it again; none of them reopens the list.
  const float positions[] = {main->posHideAll.x, main->posShowCategory.x, main->posHideAll.x};
  for (float x : positions) {
    Press("ButtonShowGroup");
    // Press has already run 12 frames for the handler; these 20 give the slide time to come to
    // rest before its position is compared.
    Frames(20);
    EXPECT_NEAR(main->rtGroupList->anchoredPosition.x, x, 0.5f);
    EXPECT_FALSE(main->scrollRect->gameObject()->activeSelf());
    // No list is out, so nothing covers the scene: the next touch there reaches the scene.
    EXPECT_FALSE(main->overlay->activeSelf());
  }
  // Were the overlay still active, it would take this tap and bring the panel back to the strip,
  // as pressing it does in the previous test.
  TouchInput::Get().ScriptTap(kFloorA);
  Frames(20);
  EXPECT_NEAR(main->rtGroupList->anchoredPosition.x, main->posHideAll.x, 0.5f) << "a scene tap keeps it hidden";
  // Back to the strip, where a category opens the list again.
  Press("ButtonShowGroup");
  Frames(20);
  Press("Category_tools");
  Frames(20);
  EXPECT_NEAR(main->rtGroupList->anchoredPosition.x, main->posShowAll.x, 0.5f);
}

// The flag goes down 0.1 s after a tap even when the control that raised it is gone by then.
TEST_F(ListPanelFixture, TheInterfaceTapFlagDoesNotOutliveItsControl) {
  InputController* input = InputController::Get();
  ASSERT_NE(input, nullptr);
  auto* button = GameObject::Create("Button")->AddComponent<Orvik::UI::ButtonUI>();
  // One frame lets the new button start before it is clicked.
  Frames(1);
  button->onClick.Invoke();
  EXPECT_TRUE(input->IsClickUI());
  // Destroyed while the 0.1 s is still running: if the button itself had to lower the flag, the
  // flag would stay up and the scene would go on ignoring taps.
  World::Destroy(button->gameObject());
  Frames(10);
  EXPECT_FALSE(input->IsClickUI());
}

// Only a tab turning on acts: pressing the lit tab again leaves it lit and changes nothing.
TEST_F(ListPanelFixture, PressingTheOpenTabAgainDoesNothing) {
  // Opening the list and closing it through the overlay leaves the tab lit with its list shut, the
  // one state in which a second press could wrongly reopen it.
  Press("Category_tools");
  Press("overlay");
  Frames(20);
  ASSERT_FALSE(main->scrollRect->gameObject()->activeSelf());
  gc->SetItemSelected(nullptr);
  Orvik::GameAudio* audio = Orvik::GameAudio::Get();
  ASSERT_NE(audio, nullptr);
  // With the clip emptied, a click sound played from here on shows up as a clip being set again.
  // The channel may not exist yet, hence the null check.
  if (auto* click = audio->GetChannel("button_click")) click->clip = nullptr;

  Press("Category_tools");
  Frames(20);
  Orvik::UI::CategorySlotUI* tools = nullptr;
  for (auto& c : main->categorySlotUIs)
    if (c && c->data && c->data->id == "tools") tools = c.Get();
  ASSERT_NE(tools, nullptr);
  EXPECT_TRUE(tools->btnClick->isOn()) << "the open tab stays lit";
  EXPECT_FALSE(main->scrollRect->gameObject()->activeSelf()) << "its list stays closed";
  EXPECT_FALSE(main->overlay->activeSelf());
  EXPECT_EQ(gc->itemSelected.Get(), nullptr) << "nothing selected again";
  auto* click = audio->GetChannel("button_click");
  // A channel that was never created counts as silence too.
  EXPECT_FALSE(click && click->clip) << "no click sound";
}

// The list's controls give the click sound; the play sound belongs to the title screen's button.
TEST_F(ListPanelFixture, ListControlsClick) {
  Orvik::GameAudio* audio = Orvik::GameAudio::Get();
  ASSERT_NE(audio, nullptr);
  // The cases run in order on one scene and lean on each other: the drag slot needs the tools list
  // opened by the first case, and the selection slot first lifts the finger still held on the
  // crate, then opens the props list.
  struct Case {
    const char* what;
    std::function<void()> before, act;
  } cases[] = {
      {"category", [] {}, [] { Press("Category_tools"); }},
      {"drag slot", [] {}, [] {
         // Only the finger going down is scripted, so the sound has to come with the touch and not
         // with its release.
         TouchInput::Get().ScriptTouch(0, TouchPhase::Began, CentreOf("Slot_crate"));
         Frames(3);
       }},
      {"selection slot", [] {
         TouchInput::Get().ScriptTouch(0, TouchPhase::Ended, CentreOf("Slot_crate"));
         Frames(3);
         Press("Category_props");
       },
       [] { Press("SlotExtend_ball"); }},
      {"show group", [] {}, [] { Press("ButtonShowGroup"); }},
  };
  for (const Case& c : cases) {
    c.before();
    // Emptied after the preparation step, whose own presses also click, so that only the act under
    // test can set the clip.
    if (auto* click = audio->GetChannel("button_click")) click->clip = nullptr;
    c.act();
    Engine::AudioSource* click = audio->GetChannel("button_click");
    EXPECT_TRUE(click && click->clip && click->clip == audio->clickSound) << c.what;
    EXPECT_FALSE(audio->DoesChannelExist("button_play")) << c.what;
  }
}

// A tap on a drag slot selects its entry for a tap in the scene; only the end of a drag drops.
TEST_F(ListPanelFixture, ATapOnADragSlotSelectsItsEntryAndDropsNothing) {
  Press("Category_tools");
  gc->SetItemSelected(nullptr);
  TouchInput::Get().ScriptTap(CentreOf("Slot_crate"));
  Frames(10);
  ASSERT_NE(gc->itemSelected.Get(), nullptr);
  EXPECT_EQ(gc->itemSelected->data->id, "crate");
  // A plain tap leaves is_dragging_item set, so the flag alone does not mean that an item is being
  // dragged right now.
  EXPECT_TRUE(main->is_dragging_item) << "no drag has ended";
  EXPECT_EQ(Created(), 0u);
}

TEST_F(ListPanelFixture, DollsDraggedOutOfTheListAppearWhereDroppedUpToTheLimit) {
  // The starting doll counts towards the limit of three, so only two of the three drags below can
  // succeed.
  EXPECT_EQ(DollsInScene(), 1) << "the sandbox's own first doll";
  EXPECT_EQ(gc->count_doll, 1);
  DragOut("Slot_doll_red", kFloorA);
  ASSERT_EQ(DollsInScene(), 2);
  GameObject* doll = gc->lstDollCreated.back().Get();
  ASSERT_NE(doll, nullptr);
  EXPECT_EQ(doll->name(), "Doll_red");
  // The drag takes 0.3 s of the 0.6 s that DragOut runs, so the doll has been simulated for a
  // while by now; hence the loose tolerance.
  EXPECT_NEAR(doll->transform().position().z, 2.0f, 0.3f) << "created on the creation plane";
  EXPECT_EQ(gc->itemSelected.Get(), nullptr) << "a drop ends the selection";

  DragOut("Slot_doll_blue", kFloorB);
  EXPECT_EQ(DollsInScene(), 3);
  EXPECT_EQ(gc->lstDollCreated.back()->name(), "Doll_blue");
  DragOut("Slot_doll_green", kFloorC);
  EXPECT_EQ(DollsInScene(), 3) << "the doll limit refuses a fourth";
  EXPECT_EQ(gc->count_doll, 3);
}

TEST_F(ListPanelFixture, DropsOverTheListOrOnAnItemCreateNothingAndTheBottomEdgeIsLiftedToTheBounds) {
  Press("Category_tools");
  // Out over the scene and back over the list before lifting.
  const Vector2 slot = CentreOf("Slot_crate");
  TouchInput::Get().ScriptTouch(0, TouchPhase::Began, slot);
  Frames(2);
  TouchInput::Get().ScriptTouch(0, TouchPhase::Moved, kFloorB);
  Frames(2);
  // Screen y grows upwards, so this is 40 pixels below the slot's centre. Having been over the
  // scene must not count; the place of release decides.
  TouchInput::Get().ScriptTouch(0, TouchPhase::Moved, slot + Vector2(0, -40));
  Frames(2);
  TouchInput::Get().ScriptTouch(0, TouchPhase::Ended, slot + Vector2(0, -40));
  Frames(4);
  EXPECT_EQ(Created(), 0u) << "released over the list";

  // The very bottom edge: the ray is cast through the bounds' lowest row instead.
  DragOut("Slot_crate", Vector2(560, 0));
  ASSERT_EQ(Created(), 1u);
  ItemSlotUI* crateSlot = nullptr;
  for (auto& s : main->lstItemGenerate)
    if (s && s->data && s->data->id == "crate") crateSlot = s.Get();
  ASSERT_NE(crateSlot, nullptr);
  const Vector3 atEdge = gc->lstObjCreated.back()->transform().position();
  // Aims straight at the lowest allowed row. The drop at y = 0 should have been clamped to the
  // same row, so both crates must agree in x and z.
  DragOut("Slot_crate", Vector2(560, crateSlot->minY));
  ASSERT_EQ(Created(), 2u);
  const Vector3 atBound = gc->lstObjCreated.back()->transform().position();
  EXPECT_NEAR(atEdge.x, atBound.x, 0.05f);
  EXPECT_NEAR(atEdge.z, atBound.z, 0.05f);
  Frames(60);  // both settle

  // Onto a placed crate: refused, tagged "item".
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  // Projected only now that the crates are at rest; with a moving crate the finger would be aimed
  // at a place it had already left.
  const Vector3 onCrate = cam->WorldToScreenPoint(gc->lstObjCreated.back()->transform().position());
  DragOut("Slot_crate", Vector2(onCrate));
  EXPECT_EQ(Created(), 2u) << "dropped on an item";
}

TEST_F(ListPanelFixture, PowerCategoriesOpenTheirListButNeverStayOn) {
  std::string error;
  auto data = DataSandBox::Parse(Json::parse(R"({
    "items": [{"id": "crate", "templateDrag": "crate", "templateUI": "crate_ui", "input_Type": "Click"}],
    "categorys": [{"id": "dolls", "category": "Doll", "itemDatas": []},
                  {"id": "powers", "category": "Power", "order": 1, "itemDatas": ["crate"]},
                  {"id": "tools", "category": "Tools", "order": 2, "itemDatas": ["crate"]}]})"),
                                 "test catalogue", error);
  ASSERT_TRUE(data) << error;
  // The old strip goes first, because controls are pressed by name and a leftover Category_tools
  // would share its name with the new one.
  for (auto& s : main->categorySlotUIs)
    if (s) World::Destroy(s->gameObject());
  Frames(1);
  main->dataSandBox = data;
  main->GenerateCategory();
  Frames(2);
  ASSERT_EQ(main->categorySlotUIs.size(), 4u) << "the catalogue's three, then the player's own MY MODELS";
  EXPECT_TRUE(main->categorySlotUIs[0]->btnClick->isOn()) << "doll categories start on";

  Press("Category_powers");
  auto* powers = main->categorySlotUIs[1].Get();
  EXPECT_FALSE(powers->btnClick->isOn()) << "a push button, not a tab";
  EXPECT_EQ(main->currentCategory, powers->data) << "its list action still ran";
  // The crate declares no category of its own and is listed under both powers and tools, yet it
  // must read Power here: the value follows the category through which the entry is reached.
  EXPECT_EQ(main->currentCategory->GetItems()[0]->category, Category_Item::Power);
  EXPECT_TRUE(main->scrollRect->gameObject()->activeSelf());

  Press("Category_tools");
  EXPECT_TRUE(main->categorySlotUIs[2]->btnClick->isOn()) << "a tab stays on";
  EXPECT_FALSE(main->categorySlotUIs[0]->btnClick->isOn()) << "one tab on at a time";
}

TEST_F(ListPanelFixture, TheDepthSliderMovesTheCreationPlaneDuringADragAndAfter) {
  Press("Category_tools");
  // The finger stays down until the Ended touch near the end, so the preview can be inspected in
  // the middle of the drag.
  TouchInput::Get().ScriptTouch(0, TouchPhase::Began, CentreOf("Slot_crate"));
  Frames(2);
  TouchInput::Get().ScriptTouch(0, TouchPhase::Moved, kFloorB);
  Frames(2);
  auto* slot = dynamic_cast<ItemSlotUI*>(gc->itemSelected.Get());
  ASSERT_NE(slot, nullptr);
  ASSERT_TRUE(slot->itemDragDrop);
  GameObject* preview = slot->itemDragDrop.Get();
  EXPECT_TRUE(preview->activeSelf()) << "shown over the scene";
  EXPECT_NEAR(preview->transform().position().z, 2.0f, 0.01f);
  ASSERT_TRUE(main->lineLightItem);
  EXPECT_TRUE(main->lineLightItem->activeSelf());
  EXPECT_TRUE(main->sliderChangeDepth->gameObject()->activeSelf());
  // Each renderer of the preview must use the see-through material at half alpha, child parts
  // included, or pieces of it would look like a placed item.
  for (MeshRenderer* r : preview->GetComponentsInChildren<MeshRenderer>()) {
    EXPECT_EQ(r->sharedMaterial()->shaderName(), "VoxelTransparent");
    EXPECT_FLOAT_EQ(r->sharedMaterial()->GetFloat("_Alpha"), 0.5f);
  }

  main->sliderChangeDepth->SetValue(1.0f);  // pushed all the way back
  // No frame is run after moving the slider, so its handler has to shift the creation plane, the
  // preview and the light line at once.
  const float farZ = gc->maxDepthItem->transform().position().z;
  EXPECT_NEAR(gc->posZCreateItem->transform().position().z, farZ, 1e-4f);
  EXPECT_NEAR(preview->transform().position().z, farZ, 0.01f) << "the preview follows the plane";
  EXPECT_NEAR(main->lineLightItem->transform().position().z, farZ, 0.01f);

  TouchInput::Get().ScriptTouch(0, TouchPhase::Ended, kFloorB);
  Frames(3);
  ASSERT_EQ(Created(), 1u);
  // Read three frames after the lift, before physics can carry the crate far from the plane.
  EXPECT_NEAR(gc->lstObjCreated.back()->transform().position().z, farZ, 0.05f);
  EXPECT_FALSE(preview->activeSelf());
  EXPECT_FALSE(main->lineLightItem->activeSelf());
  EXPECT_FALSE(main->sliderChangeDepth->gameObject()->activeSelf());

  // Later placements use the moved plane too.
  EXPECT_NEAR(gc->CreationPoint(Vector3(0, 0, 2)).z, farZ, 1e-4f);
}

}  // namespace ListPanelsTest
