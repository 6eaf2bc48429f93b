// The sandbox overlay's own buttons as a player presses them: the doll counter, pause with its
// panel, clear all, delete mode, reload, home and the settings switches.
#include <cstdlib>
#include <filesystem>

#include "ListPanelFixture.h"
#include "audio/GameAudio.h"
#include "common/GameUtils.h"
#include "common/KeyLocal.h"
#include "common/SceneName.h"
#include "control/CameraController.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiText.h"
#include "ragdoll/DraggerDoll.h"
#include "support/TempDir.h"

namespace ListPanelsTest {
namespace {

using Orvik::Utils::GameUtils;
using Orvik::Utils::KeyLocal;

const Vector2 kFloor(480, 230);

class SandboxOverlayTest : public ListPanelFixture {
 public:
  std::string Counter() const { return menu->txtCountDoll ? menu->txtCountDoll->text : "<no counter>"; }
  bool Shown(const char* control) const {
    UiElement* e = UiSystem::Get().FindControl(control);
    return e && e->gameObject()->activeInHierarchy();
  }
  // A crate standing in the air above the floor, created as the lists create it.
  GameObject* CrateInTheAir() {
    GameObject* o = Templates::Instantiate("crate", gc->sceneContainer.Get());
    o->transform().SetPosition(Vector3(0, 3, gc->CreationDepth().value_or(0)));
    gc->lstObjCreated.emplace_back(o);
    Frames(1);
    return o;
  }
  // Where a finger lands on one of the doll's bones.
  static Vector2 ScreenOfBone(GameObject* doll) {
    auto* bone = doll->GetComponentInChildren<Orvik::Action::DraggerDoll>();
    EXPECT_NE(bone, nullptr);
    Camera* cam = Orvik::Controller::CameraController::Get()->GetCamera();
    return bone ? Vector2(cam->WorldToScreenPoint(bone->transform().position())) : Vector2(0);
  }
  // Looked at by eye: the overlay has to match the rest of it.
  static void Shot(const std::string& name) {
    if (const char* dir = std::getenv("ORVIK_SHOT_DIR")) {
      renderer->RequestScreenshot(std::filesystem::path(dir) / name);
      Frames(1);
    }
  }
};

TEST_F(SandboxOverlayTest, CounterFollowsTheDollsAndClearAllFreesEverySlot) {
  EXPECT_EQ(Counter(), "1/3") << "the scene's own doll counts";
  Shot("overlay.png");
  DragOut("Slot_doll_red", kFloor);
  EXPECT_EQ(Counter(), "2/3");
  CrateInTheAir();
  Press("ButtonClearAll");
  EXPECT_EQ(gc->count_doll, 0);
  EXPECT_EQ(Counter(), "0/3");
  EXPECT_EQ(Created(), 0u);
  Frames(2);
  EXPECT_EQ(DollsInScene(), 0);
  // All three slots are free again.
  for (const char* slot : {"Slot_doll_red", "Slot_doll_blue", "Slot_doll_green"}) DragOut(slot, kFloor);
  EXPECT_EQ(Counter(), "3/3");
  EXPECT_EQ(DollsInScene(), 3);
}

TEST_F(SandboxOverlayTest, PauseFreezesPhysicsUntilResume) {
  GameObject* crate = CrateInTheAir();
  Press("ButtonPause");
  EXPECT_EQ(Time::timeScale, 0.0f);
  EXPECT_TRUE(menu->is_pause);
  EXPECT_TRUE(Shown("ButtonResume")) << "the pause panel opens";
  EXPECT_TRUE(menu->IsAnyPopupOpen());
  const float y = crate->transform().position().y;
  Frames(60);
  EXPECT_EQ(crate->transform().position().y, y) << "nothing falls while paused";
  EXPECT_EQ(Time::timeScale, 0.0f) << "the menu's pace keeper leaves a pause alone";
  Shot("pause.png");
  // Settings open over the panel and the game stays paused.
  Press("ButtonPauseSetting");
  EXPECT_TRUE(Shown("ToggleMusic"));
  EXPECT_EQ(Time::timeScale, 0.0f);
  Shot("pause_settings.png");
  Press("ButtonSettingClose");
  EXPECT_FALSE(Shown("ToggleMusic"));
  Press("ButtonResume");
  EXPECT_FALSE(menu->is_pause);
  EXPECT_FLOAT_EQ(Time::timeScale, menu->TimeScale);
  EXPECT_FALSE(Shown("ButtonResume"));
  Frames(30);
  EXPECT_LT(crate->transform().position().y, y - 0.5f) << "it falls again";
}

TEST_F(SandboxOverlayTest, HomeFromThePauseLeavesForTheTitleRunning) {
  Press("ButtonPause");
  Press("ButtonPauseHome");
  Frames(30);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), Orvik::Utils::SceneName::Menu);
  EXPECT_FLOAT_EQ(Time::timeScale, menu->TimeScale);
  EXPECT_FALSE(menu->is_pause);
  EXPECT_FALSE(menu->gameObject()->activeSelf()) << "the overlay hides on the title";
}

// (A tap on a doll in delete mode deletes nothing: the input controller's own tests hold that.)
TEST_F(SandboxOverlayTest, DeleteModeRemovesATappedItemOnce) {
  // The open doll list covers the scene until it is closed.
  menu->HideListItem();
  Frames(20);
  // An item goes, out of the controller's list too, and one tap ends the mode.
  Ref<GameObject> crate(CrateInTheAir());
  Frames(60);
  ASSERT_TRUE(crate);
  Press("ButtonDelete");
  auto* toggle = dynamic_cast<UiToggle*>(UiSystem::Get().FindControl("ButtonDelete"));
  ASSERT_NE(toggle, nullptr);
  Camera* cam = Orvik::Controller::CameraController::Get()->GetCamera();
  TouchInput::Get().ScriptTap(Vector2(cam->WorldToScreenPoint(crate->transform().position())));
  Frames(12);
  EXPECT_FALSE(crate);
  EXPECT_EQ(Created(), 0u);
  EXPECT_FALSE(menu->IsDeleteItem()) << "one tap, one removal";
  EXPECT_FALSE(toggle->isOn()) << "the button shows delete mode over";
  // Pressing the armed button again disarms it.
  Press("ButtonDelete");
  Press("ButtonDelete");
  EXPECT_FALSE(menu->IsDeleteItem());
}

TEST_F(SandboxOverlayTest, ReloadRestartsTheSceneWithItsOwnDoll) {
  DragOut("Slot_doll_red", kFloor);
  Ref<GameObject> crate(CrateInTheAir());
  EXPECT_EQ(Counter(), "2/3");
  Press("ButtonReload");
  Frames(10);
  gc = GameController::Get();
  ASSERT_NE(gc, nullptr);
  EXPECT_FALSE(crate);
  EXPECT_EQ(gc->count_doll, 1);
  EXPECT_EQ(Counter(), "1/3");
  EXPECT_EQ(DollsInScene(), 1);
  EXPECT_EQ(MainMenuController::Get(), menu) << "the overlay outlives the reload";
}

// Both switches start on, turn off, are stored at once and hold after the store is read again.
TEST_F(SandboxOverlayTest, SettingsSwitchesAreStoredAndActOnSoundAndEffects) {
  Press("ButtonSetting");
  auto* music = dynamic_cast<UiToggle*>(UiSystem::Get().FindControl("ToggleMusic"));
  auto* vfx = dynamic_cast<UiToggle*>(UiSystem::Get().FindControl("ToggleVFX"));
  ASSERT_TRUE(music && vfx);
  EXPECT_TRUE(music->isOn()) << "first run";
  EXPECT_TRUE(vfx->isOn()) << "an absent effects key counts as on";
  Press("ToggleMusic");
  Press("ToggleVFX");
  auto* audio = Orvik::GameAudio::Get();
  ASSERT_NE(audio, nullptr);
  EXPECT_FALSE(audio->Is_Music());
  EXPECT_FALSE(audio->Is_Effect()) << "one switch for music and sounds";
  if (gc->volumeProcess) {
    EXPECT_FALSE(gc->volumeProcess->activeSelf());
  }
  Settings::Reload();
  EXPECT_EQ(GameUtils::GetIntLocal(KeyLocal::Music), 0);
  EXPECT_EQ(GameUtils::GetIntLocal(KeyLocal::Effect), 0);
  // A new run's popup shows what was stored.
  World::Get().Reset();
  ASSERT_NE(SceneManager::LoadScene("SandboxScene"), nullptr);
  Frames(20);
  menu = MainMenuController::Get();
  ASSERT_NE(menu, nullptr);
  Press("ButtonSetting");
  music = dynamic_cast<UiToggle*>(UiSystem::Get().FindControl("ToggleMusic"));
  vfx = dynamic_cast<UiToggle*>(UiSystem::Get().FindControl("ToggleVFX"));
  ASSERT_TRUE(music && vfx);
  EXPECT_FALSE(music->isOn());
  EXPECT_FALSE(vfx->isOn());
}

// The camera slider moves the camera in depth and is set back without moving it; the fire
// tooltip goes after 3 s of real time, a pause notwithstanding, and only shows in the first
// game; driving a doll hides the menu's buttons until it ends.
TEST_F(SandboxOverlayTest, CameraSliderFireTooltipAndDrivingADoll) {
  Camera* cam = Orvik::Controller::CameraController::Get()->GetCamera();
  ASSERT_TRUE(cam && menu->sliderMoveCam && gc->minPosCam && gc->maxPosCam);
  menu->sliderMoveCam->SetValue(1.0f);
  EXPECT_NEAR(cam->transform().position().z, gc->maxPosCam->transform().position().z, 1e-4);
  menu->ResetSlideMoveCam();
  EXPECT_EQ(menu->sliderMoveCam->value(), 0.5f);
  EXPECT_NEAR(cam->transform().position().z, gc->maxPosCam->transform().position().z, 1e-4) << "set without moving";

  menu->ShowToolTipFire(true);
  Frames(1);
  EXPECT_TRUE(Shown("TooltipFire"));
  Press("ButtonPause");
  Frames(90);  // 1.8 s of real time more, the game frozen
  EXPECT_TRUE(Shown("TooltipFire"));
  Frames(60);
  EXPECT_FALSE(Shown("TooltipFire")) << "real time, not game time";
  Press("ButtonResume");
  menu->is_first_game = false;
  menu->ShowToolTipFire(true);
  Frames(1);
  EXPECT_FALSE(Shown("TooltipFire")) << "a hint for the first game only";

  menu->HideAllButtonWhenControlDoll(true);
  Frames(1);
  EXPECT_FALSE(Shown("ButtonPause"));
  EXPECT_FALSE(Shown("ButtonChooseMap"));
  menu->HideAllButtonWhenControlDoll(false);
  Frames(1);
  EXPECT_TRUE(Shown("ButtonPause"));
  EXPECT_TRUE(Shown("ButtonChooseMap"));
}

}  // namespace
}  // namespace ListPanelsTest
