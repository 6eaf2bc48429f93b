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

TEST_F(SandboxOverlayTest, DeleteModeRemovesTheTappedDollOrItemOnce) {
  GameObject* doll = gc->firstDoll.Get();
  ASSERT_NE(doll, nullptr);
  Ref<GameObject> dollRef(doll);
  // The open doll list covers the scene until it is closed.
  menu->HideListItem();
  Frames(20);
  Press("ButtonDelete");
  EXPECT_TRUE(menu->IsDeleteItem());
  TouchInput::Get().ScriptTap(ScreenOfBone(doll));
  Frames(12);
  EXPECT_FALSE(dollRef) << "the tapped doll is gone";
  EXPECT_EQ(gc->count_doll, 0);
  EXPECT_EQ(Counter(), "0/3");
  EXPECT_FALSE(menu->IsDeleteItem()) << "one tap, one removal";
  auto* toggle = dynamic_cast<UiToggle*>(UiSystem::Get().FindControl("ButtonDelete"));
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(toggle->isOn()) << "the button shows delete mode over";
  // An item goes the same way, out of the controller's list too.
  Ref<GameObject> crate(CrateInTheAir());
  Frames(60);
  ASSERT_TRUE(crate);
  Press("ButtonDelete");
  Camera* cam = Orvik::Controller::CameraController::Get()->GetCamera();
  TouchInput::Get().ScriptTap(Vector2(cam->WorldToScreenPoint(crate->transform().position())));
  Frames(12);
  EXPECT_FALSE(crate);
  EXPECT_EQ(Created(), 0u);
  EXPECT_FALSE(menu->IsDeleteItem());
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

}  // namespace
}  // namespace ListPanelsTest
