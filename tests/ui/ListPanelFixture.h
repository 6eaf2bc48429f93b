#pragma once
// The shipped sandbox scene with its menu overlay, on the real renderer (EGL surfaceless GLES 3,
// 960 x 540), real physics and the real interface; touches scripted as a finger gives them.
#include <gtest/gtest.h>

#include <memory>

#include "control/GameController.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/TouchInput.h"
#include "engine/render/HeadlessContext.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "ragdoll/RagdollController.h"
#include "ui/GroupExtentController.h"
#include "ui/GroupItemController.h"
#include "ui/MainMenuController.h"
#include "ui/ModelIcon.h"
#include "support/HeadlessInterface.h"

namespace ListPanelsTest {

using namespace Engine;
using Orvik::Controller::GameController;
using Orvik::Controller::MainMenuController;
using Orvik::UI::GroupExtentController;
using Orvik::UI::GroupItemController;
using Orvik::UI::ItemSlotUI;

class ListPanelFixture : public ::testing::Test {
 public:
  static constexpr int kW = TestSupport::HeadlessInterface::kW, kH = TestSupport::HeadlessInterface::kH;
  static inline RenderSystem* renderer = nullptr;

  static void SetUpTestSuite() {
    renderer = TestSupport::HeadlessInterface::Renderer();
    ASSERT_TRUE(renderer) << "no EGL surfaceless GLES 3 context";
  }

  void SetUp() override {
    ASSERT_TRUE(renderer);
    TestSupport::HeadlessInterface::FreshStart();
    Settings::SetInt("first_tut", 1);  // a returning player: no tutorial over the lists
    ASSERT_NE(SceneManager::LoadScene("SandboxScene"), nullptr);
    Frames(20);  // starts, the doll list slides open
    gc = GameController::Get();
    menu = MainMenuController::Get();
    ASSERT_TRUE(gc && menu && menu->groupItemController && menu->groupExtentController);
    main = menu->groupItemController.Get();
    extent = menu->groupExtentController.Get();
  }
  void TearDown() override {
    World::Get().Reset();
    TouchInput::Get().Clear();
    World::Get().Step(0.02f);
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) World::Get().Step(0.02f);
  }
  // Presses a control by name as a finger would, then lets its delayed handler run.
  static void Press(const std::string& control) {
    ASSERT_TRUE(UiSystem::Get().Press(control)) << control;
    Frames(12);
  }
  static Vector2 CentreOf(const std::string& control) {
    UiElement* e = UiSystem::Get().FindControl(control);
    EXPECT_NE(e, nullptr) << control;
    return e ? e->screenRect().center() : Vector2(0);
  }
  // A finger from a list slot to `to`, lifted there.
  static void DragOut(const std::string& slot, Vector2 to) {
    TouchInput::Get().ScriptDrag(CentreOf(slot), to, 0.3f);
    Frames(30);
  }
  int DollsInScene() const {
    int n = 0;
    for (auto* d : Orvik::Controller::RagdollController::ragdoll_list)
      if (d && d->gameObject()->activeInHierarchy()) ++n;
    return n;
  }
  size_t Created() const { return gc->lstObjCreated.size(); }

  GameController* gc = nullptr;
  MainMenuController* menu = nullptr;
  GroupItemController* main = nullptr;
  GroupExtentController* extent = nullptr;
};

}  // namespace ListPanelsTest
