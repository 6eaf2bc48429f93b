#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/ui/UiToggle.h"
#include "ui/PopupSliderProperty.h"
#include "ui/PopupView.h"
#include "ui/UIJoystick.h"

namespace Orvik::Action {
class DragAction;
class DraggerDoll;
class DraggerItem;
class ProjectilesAction;
class StabbingAction;
}  // namespace Orvik::Action
namespace Orvik::Controller {
class RagdollController;
}

namespace Orvik::UI::ActionBar {

// The action bar of the object the player tapped: the character bar for a doll (claim a
// weapon, auto attack, drive it with the joystick, its weight), the firearm bar (auto aim, one
// shot, bullet and body sliders) or the stabbing bar (auto rotate, sliders). Most buttons act
// and close the bar 0.1 s later. The joystick's own buttons (claim, attack, leave) answer here
// too. Controls are found by name under the bar and the joystick.
class PopupBarAction : public Orvik::UI::PopupView {
  ORVIK_COMPONENT(PopupBarAction)
 public:
  static constexpr float kCloseDelay = 0.1f;
  static constexpr float kClaimRange = 999;

  Engine::Ref<Engine::UiToggle> toggleCharClaimed;
  Engine::Ref<Engine::UiToggle> toggleCharAutoAtk;
  Engine::Ref<Engine::UiToggle> toggleFireAutoAim;
  Engine::Ref<Engine::UiToggle> toggleStabAutoRotate;
  Engine::Ref<Engine::GameObject> objCharacterBar;
  Engine::Ref<Engine::GameObject> objFirearmBar;
  Engine::Ref<Engine::GameObject> objStabbingBar;
  Engine::Ref<Orvik::UI::PopupSliderProperty> popupSlide;
  Engine::Ref<Orvik::Joystick::UIJoystick> popupJoystick;
  Engine::RoutineHandle atkRoutine;

  void Start() override;
  void OnEnable() override { CheckBarType(); }
  void OnDestroy() override;

  void CheckBarType();
  void ShowBarCharacter(Orvik::Action::DraggerDoll* draggerDoll);
  void ShowBarFirearm(Orvik::Action::ProjectilesAction* projectiles);
  void ShowBarStabbing(Orvik::Action::StabbingAction* stabbing);
  void HideAllBar();
  void OnDelayClosePopup();

  void OnCharacterClaim();
  void OnCharacterAutoAtk();
  void OnCharacterController();
  void OnCharacterColor();
  void OnCharacterChangeWeight();
  void OnCharacterControlClaim();
  void OnCharacterControlAttack();
  void OnCharacterHideController();
  void OnFirearmShoot();
  void OnFirearmAutoAim();
  void OnFirearmChangeBulletSpeed();
  void OnFirearmChangeBulletSize();
  void OnFirearmChangeWeight();
  void OnFirearmChangeSize();
  void OnStabbingAutoRotate();
  void OnStabbingAutoTarget();
  void OnStabbingChangeWeight();
  void OnStabbingChangeSize();

  // The control names the handlers answer to.
  struct Binding {
    const char* control;
    void (PopupBarAction::*handler)();
  };
  static const std::vector<Binding>& Bindings();
  bool IsControlAttacking() const { return static_cast<bool>(atkRoutine); }

  static void DeclareFields(auto& f) {
    using P = PopupBarAction;
    f("toggleCharClaimed", &P::toggleCharClaimed)("toggleCharAutoAtk", &P::toggleCharAutoAtk)(
        "toggleFireAutoAim", &P::toggleFireAutoAim)("toggleStabAutoRotate", &P::toggleStabAutoRotate)(
        "objCharacterBar", &P::objCharacterBar)("objFirearmBar", &P::objFirearmBar)(
        "objStabbingBar", &P::objStabbingBar)("popupSlide", &P::popupSlide)("popupJoystick", &P::popupJoystick);
  }

 private:
  Orvik::Action::DragAction* Selected() const;
  Orvik::Action::DraggerDoll* SelectedDoll() const;
  // The selected doll part's controller, when it is one and has one.
  Orvik::Controller::RagdollController* SelectedRagdoll() const;
  Orvik::Action::DraggerItem* SelectedItem() const;
  Orvik::Action::ProjectilesAction* SelectedLauncher() const;
  Orvik::Action::StabbingAction* SelectedBlade() const;
  void OpenSlider(Orvik::Data::ItemProperty* property, Orvik::Data::Type_Change type, float max_percent,
                  float min_percent);
  void Bind(Engine::GameObject* root);

  struct Subscription {
    Engine::Ref<Engine::Component> control;
    Engine::EventToken token = 0;
    bool toggle = false;
  };
  std::vector<Subscription> subscriptions_;
  bool bound_ = false;
};

}  // namespace Orvik::UI::ActionBar
