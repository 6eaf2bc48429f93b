/*
 * Drives the action bar for the selected object. Start finds the controls by name and subscribes
 * each to a handler from one table; OnDestroy undoes that. CheckBarType shows the character,
 * firearm or stabbing bar that fits the selection. The handlers keep no target of their own: each
 * asks the game controller for the selection when it runs, so a tap acts on what is selected at
 * that moment. Many then schedule the bar to close, and the property buttons go through
 * OpenSlider, which reports changes back to the object's property.
 */
#include "ui/PopupBarAction.h"

#include "control/GameController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "items/DraggerItem.h"
#include "items/ProjectilesAction.h"
#include "items/StabbingAction.h"
#include "ragdoll/DraggerDoll.h"
#include "ragdoll/RagdollAI.h"
#include "ragdoll/RagdollController.h"
#include "ragdoll/RagdollEquipment.h"
#include "ragdoll/RagdollMove.h"
#include "ui/ButtonUI.h"
#include "ui/MainMenuController.h"

namespace Orvik::UI::ActionBar {

using Orvik::Action::DraggerDoll;
using Orvik::Action::DraggerItem;
using Orvik::Action::ItemType;
using Orvik::Action::ProjectilesAction;
using Orvik::Action::StabbingAction;
using Orvik::Controller::RagdollController;
using Orvik::Data::Type_Change;
using Orvik::Ragdoll::Equip_Status;

namespace {

// Depth-first search that includes the root itself. The first match in child order wins, so a
// control's name should be unique under the root; null means no match.
Engine::GameObject* FindDeep(Engine::GameObject* root, const std::string& name) {
  if (root->name() == name) return root;
  for (const auto& child : root->children())
    if (Engine::GameObject* found = FindDeep(child.get(), name)) return found;
  return nullptr;
}

}  // namespace

// Maps control names to handlers and is built once, on first use. The names must equal the scene
// objects' names: Bind silently passes over an entry it cannot find, so a renamed control simply
// stops responding.
const std::vector<PopupBarAction::Binding>& PopupBarAction::Bindings() {
  static const std::vector<Binding> bindings = {
      {"ToggleClaim", &PopupBarAction::OnCharacterClaim},
      {"ToggleAutoAtk", &PopupBarAction::OnCharacterAutoAtk},
      {"ButtonControl", &PopupBarAction::OnCharacterController},
      {"ButtonColor", &PopupBarAction::OnCharacterColor},
      {"ButtonCharWeight", &PopupBarAction::OnCharacterChangeWeight},
      {"ButtonControlClaim", &PopupBarAction::OnCharacterControlClaim},
      {"ButtonControlAttack", &PopupBarAction::OnCharacterControlAttack},
      {"ButtonHideController", &PopupBarAction::OnCharacterHideController},
      {"ButtonShoot", &PopupBarAction::OnFirearmShoot},
      {"ToggleAutoAim", &PopupBarAction::OnFirearmAutoAim},
      {"ButtonBulletSpeed", &PopupBarAction::OnFirearmChangeBulletSpeed},
      {"ButtonBulletSize", &PopupBarAction::OnFirearmChangeBulletSize},
      {"ButtonFireWeight", &PopupBarAction::OnFirearmChangeWeight},
      {"ButtonFireSize", &PopupBarAction::OnFirearmChangeSize},
      {"ToggleAutoRotate", &PopupBarAction::OnStabbingAutoRotate},
      {"ButtonAutoTarget", &PopupBarAction::OnStabbingAutoTarget},
      {"ButtonStabWeight", &PopupBarAction::OnStabbingChangeWeight},
      {"ButtonStabSize", &PopupBarAction::OnStabbingChangeSize},
      {"ButtonBarClose", &PopupBarAction::OnClosePopup},
  };
  return bindings;
}

void PopupBarAction::Start() {
  // Guards against a second Start, which would subscribe every control again and run its handler
  // twice per tap.
  if (bound_) return;
  bound_ = true;
  Bind(gameObject());
  // The joystick popup is searched as a root of its own, because the table also lists controls
  // that are used while the joystick is up.
  if (popupJoystick) Bind(popupJoystick->gameObject());
}

void PopupBarAction::Bind(Engine::GameObject* root) {
  for (const Binding& b : Bindings()) {
    Engine::GameObject* control = FindDeep(root, b.control);
    if (!control) continue;
    const auto handler = b.handler;
    // The toggle is looked for first, so an object carrying both components is bound through its
    // toggle alone. The event's bool is dropped because all handlers share one signature without
    // arguments; OnCharacterClaim reads the toggle's state itself.
    if (auto* toggle = control->GetComponent<Engine::UiToggle>()) {
      const Engine::EventToken t = toggle->onValueChanged.Subscribe([this, handler](bool) { (this->*handler)(); });
      subscriptions_.push_back({Engine::Ref<Engine::Component>(toggle), t, true});
    } else if (auto* button = control->GetComponent<Engine::UiButton>()) {
      const Engine::EventToken t = button->onClick.Subscribe([this, handler] { (this->*handler)(); });
      subscriptions_.push_back({Engine::Ref<Engine::Component>(button), t, false});
    }
  }
}

void PopupBarAction::OnDestroy() {
  for (const Subscription& s : subscriptions_) {
    // A control that was destroyed before the bar gives null here and needs no unsubscribing.
    Engine::Component* c = s.control.Get();
    if (!c) continue;
    // Subscriptions hold plain component references, so the flag recorded in Bind is what makes
    // the right static cast possible.
    if (s.toggle)
      static_cast<Engine::UiToggle*>(c)->onValueChanged.Unsubscribe(s.token);
    else
      static_cast<Engine::UiButton*>(c)->onClick.Unsubscribe(s.token);
  }
}

// ---- the selected object

Orvik::Action::DragAction* PopupBarAction::Selected() const {
  // Asked anew on each call and never cached; null when there is no game controller or nothing is
  // selected.
  const auto* gc = Orvik::Controller::GameController::Get();
  return gc ? gc->GetDraggerActionBar() : nullptr;
}

// A dynamic cast of null is null, so no selection and a selection of another kind look the same to
// callers. SelectedItem works the same way.
DraggerDoll* PopupBarAction::SelectedDoll() const { return dynamic_cast<DraggerDoll*>(Selected()); }

RagdollController* PopupBarAction::SelectedRagdoll() const {
  DraggerDoll* part = SelectedDoll();
  return part ? part->GetRagdoll() : nullptr;
}

DraggerItem* PopupBarAction::SelectedItem() const { return dynamic_cast<DraggerItem*>(Selected()); }

ProjectilesAction* PopupBarAction::SelectedLauncher() const {
  DraggerItem* item = SelectedItem();
  // The launcher is searched for from the item's object downwards, so an item without one gives
  // null and the firearm handlers do nothing. SelectedBlade follows the same pattern.
  return item ? item->gameObject()->GetComponentInChildren<ProjectilesAction>(true) : nullptr;
}

StabbingAction* PopupBarAction::SelectedBlade() const {
  DraggerItem* item = SelectedItem();
  return item ? item->gameObject()->GetComponentInChildren<StabbingAction>(true) : nullptr;
}

// ---- opening and closing

void PopupBarAction::CheckBarType() {
  Orvik::Action::DragAction* selected = Selected();
  // Without a selection the bars stay as they are. Otherwise all are hidden before one is chosen,
  // so at most one shows, and an item that is neither stabbing nor firearm shows none.
  if (!selected) return;
  HideAllBar();
  if (auto* part = dynamic_cast<DraggerDoll*>(selected)) {
    ShowBarCharacter(part);
    return;
  }
  auto* item = dynamic_cast<DraggerItem*>(selected);
  if (!item) return;
  if (item->itemType == ItemType::Stabbing) {
    if (StabbingAction* blade = SelectedBlade()) ShowBarStabbing(blade);
  } else if (item->itemType == ItemType::Firearm) {
    if (ProjectilesAction* gun = SelectedLauncher()) ShowBarFirearm(gun);
  }
}

void PopupBarAction::HideAllBar() {
  for (auto* bar : {objCharacterBar.Get(), objFirearmBar.Get(), objStabbingBar.Get()})
    if (bar) bar->SetActive(false);
}

void PopupBarAction::ShowBarCharacter(DraggerDoll* draggerDoll) {
  RagdollController* doll = draggerDoll ? draggerDoll->GetRagdoll() : nullptr;
  auto* equipment = doll ? doll->GetRagdollEquipment() : nullptr;
  // The toggles are filled in silently. A notification would run the bound handler, so merely
  // opening the bar could make the doll drop its weapon. A missing doll or equipment shows as off.
  if (Engine::UiToggle* t = toggleCharClaimed.Get()) t->SetIsOnWithoutNotify(equipment && equipment->HasWeapon());
  if (Engine::UiToggle* t = toggleCharAutoAtk.Get()) t->SetIsOnWithoutNotify(doll && doll->auto_attack);
  if (objCharacterBar) objCharacterBar->SetActive(true);
}

void PopupBarAction::ShowBarFirearm(ProjectilesAction* projectiles) {
  if (Engine::UiToggle* t = toggleFireAutoAim.Get()) t->SetIsOnWithoutNotify(projectiles && projectiles->auto_aim);
  if (objFirearmBar) objFirearmBar->SetActive(true);
}

void PopupBarAction::ShowBarStabbing(StabbingAction* stabbing) {
  if (Engine::UiToggle* t = toggleStabAutoRotate.Get()) t->SetIsOnWithoutNotify(stabbing && stabbing->auto_rotate);
  if (objStabbingBar) objStabbingBar->SetActive(true);
}

void PopupBarAction::OnDelayClosePopup() {
  // The delayed call holds a reference, not a bare pointer, so it does nothing if the bar is gone
  // when the delay ends.
  Engine::Ref<PopupBarAction> self(this);
  Invoke("OnClosePopup", kCloseDelay, [self] {
    if (PopupBarAction* bar = self.Get()) bar->OnClosePopup();
  });
}

// ---- the character bar

void PopupBarAction::OnCharacterClaim() {
  if (!Selected()) return;
  // The toggle's new state selects the action: on means go and claim a weapon, off means put down
  // the current one.
  const bool on = toggleCharClaimed && toggleCharClaimed->isOn();
  DraggerDoll* part = SelectedDoll();
  RagdollController* doll = part ? part->GetRagdoll() : nullptr;
  auto* equipment = doll ? doll->GetRagdollEquipment() : nullptr;
  if (!on) {
    if (equipment) equipment->Unequipment();
    return;
  }
  if (!part) return;
  // Distance is measured from the selected body part, not from the doll as a whole, so which part
  // was picked can change which item is nearest.
  DraggerItem* item = DraggerItem::GetNearestClaim(part->transform().position(), kClaimRange);
  const bool equipped = equipment && equipment->equip_Status == Equip_Status::Equiped;
  if (item) {
    if (doll) Engine::Log::Info("move ragdoll ");
    // An item that cannot be interacted with, or a doll that is already equipped, ends the claim
    // here with the bar still open.
    if (!item->Interacable() || equipped) return;
    // Claiming is enabled before the walk begins, so the doll is already allowed to take the item
    // when it gets there.
    if (equipment) equipment->SetCanClaim();
    if (auto* move = doll ? doll->GetRagdollMove() : nullptr) move->MoveTowardsTarget(item->gameObject());
    OnDelayClosePopup();
    return;
  }
  if (!doll) return;
  Engine::Log::Info("move ragdoll ");
  // Nothing lies within range, so an unarmed doll is switched to finding equipment instead of
  // being sent to a target. This path does not schedule a close.
  if (equipment && !equipped) equipment->SetFindEquip();
}

void PopupBarAction::OnCharacterAutoAtk() {
  if (RagdollController* doll = SelectedRagdoll()) {
    doll->SetAutoAttack();
    Engine::Log::Info("auto atk");
  }
  // Outside the test, so the bar closes even when no doll was found. The firearm and blade
  // handlers schedule it only after finding their component.
  OnDelayClosePopup();
}

void PopupBarAction::OnCharacterController() {
  // Hands the doll to the joystick: the menu's controls are hidden, the doll's movement gets the
  // joystick's input channel, the game controller is told, and the joystick appears. With no
  // joystick popup assigned the channel passed is null. OnCharacterHideController clears the flag,
  // restores the controls and hides the joystick.
  if (RagdollController* doll = SelectedRagdoll()) {
    if (auto* menu = Orvik::Controller::MainMenuController::Get()) menu->HideAllButtonWhenControlDoll(true);
    if (auto* move = doll->GetRagdollMove())
      move->SetControlRagdoll(popupJoystick ? popupJoystick->GetInputChannel() : nullptr);
    if (auto* gc = Orvik::Controller::GameController::Get()) gc->is_joystick_control = true;
    if (popupJoystick) popupJoystick->Show();
  }
  OnDelayClosePopup();
}

void PopupBarAction::OnCharacterColor() { OnDelayClosePopup(); }

void PopupBarAction::OnCharacterChangeWeight() {
  // The limits are percentages with the maximum first, so this slider spans 50 to 150.
  if (DraggerDoll* part = SelectedDoll()) OpenSlider(part->GetItemProperty(), Type_Change::Weight, 150, 50);
  OnDelayClosePopup();
}

void PopupBarAction::OnCharacterControlClaim() {
  RagdollController* doll = SelectedRagdoll();
  auto* equipment = doll ? doll->GetRagdollEquipment() : nullptr;
  if (!equipment) return;
  // This control works without an on or off state to read, so what the doll holds decides: armed
  // means drop, unarmed means allow a claim. It leaves the bar's closing alone.
  if (equipment->HasWeapon())
    equipment->Unequipment();
  else
    equipment->SetCanClaim();
}

void PopupBarAction::OnCharacterControlAttack() {
  RagdollController* doll = SelectedRagdoll();
  // A set handle means an attack is still running, and further presses are ignored until its
  // callback clears the handle.
  if (!doll || atkRoutine) return;
  Orvik::Ragdoll::RagdollAI* ai = doll->GetRagdollAI();
  if (!ai) return;
  Engine::Ref<PopupBarAction> self(this);
  // The routine is started on the doll's AI, not on the bar, so it can finish after the bar is
  // gone; the callback therefore goes through the reference.
  atkRoutine = ai->StartRoutine(ai->ControlAttack([self] {
    if (PopupBarAction* bar = self.Get()) bar->atkRoutine = {};
  }));
}

void PopupBarAction::OnCharacterHideController() {
  if (auto* gc = Orvik::Controller::GameController::Get()) gc->is_joystick_control = false;
  if (auto* menu = Orvik::Controller::MainMenuController::Get()) menu->HideAllButtonWhenControlDoll(false);
  if (popupJoystick) popupJoystick->Hide();
}

// ---- the firearm bar

void PopupBarAction::OnFirearmShoot() {
  Engine::Log::Info("shoot ");
  if (ProjectilesAction* gun = SelectedLauncher()) {
    gun->ShootOnce(0, nullptr);
    OnDelayClosePopup();
  }
}

void PopupBarAction::OnFirearmAutoAim() {
  Engine::Log::Info("auto aim ");
  if (ProjectilesAction* gun = SelectedLauncher()) {
    gun->SetAutoAim();
    OnDelayClosePopup();
  }
}

void PopupBarAction::OnFirearmChangeBulletSpeed() {
  if (ProjectilesAction* gun = SelectedLauncher()) {
    OpenSlider(gun->GetItemProperty(), Type_Change::Bullet_speed, 150, 50);
    OnDelayClosePopup();
  }
}

void PopupBarAction::OnFirearmChangeBulletSize() {
  if (ProjectilesAction* gun = SelectedLauncher()) {
    OpenSlider(gun->GetItemProperty(), Type_Change::Bullet_size, 150, 50);
    OnDelayClosePopup();
  }
}

void PopupBarAction::OnFirearmChangeWeight() {
  if (ProjectilesAction* gun = SelectedLauncher()) {
    OpenSlider(gun->GetItemProperty(), Type_Change::Weight, 150, 50);
    OnDelayClosePopup();
  }
}

void PopupBarAction::OnFirearmChangeSize() {
  if (ProjectilesAction* gun = SelectedLauncher()) {
    // Size has a narrower span than weight or the bullet settings, 80 to 120 percent; the blade's
    // size slider uses the same limits.
    OpenSlider(gun->GetItemProperty(), Type_Change::Size, 120, 80);
    OnDelayClosePopup();
  }
}

// ---- the stabbing bar

void PopupBarAction::OnStabbingAutoRotate() {
  if (StabbingAction* blade = SelectedBlade()) {
    blade->SetAutoRotate();
    OnDelayClosePopup();
  }
}

void PopupBarAction::OnStabbingAutoTarget() { OnDelayClosePopup(); }

void PopupBarAction::OnStabbingChangeWeight() {
  if (StabbingAction* blade = SelectedBlade()) {
    OpenSlider(blade->GetItemProperty(), Type_Change::Weight, 150, 50);
    OnDelayClosePopup();
  }
}

void PopupBarAction::OnStabbingChangeSize() {
  if (StabbingAction* blade = SelectedBlade()) {
    OpenSlider(blade->GetItemProperty(), Type_Change::Size, 120, 80);
    OnDelayClosePopup();
  }
}

// ---- sliders

void PopupBarAction::OpenSlider(Orvik::Data::ItemProperty* property, Type_Change type, float max_percent,
                                float min_percent) {
  Orvik::UI::PopupSliderProperty* slider = popupSlide.Get();
  // Without a property or a slider popup nothing opens, so callers may pass on the result of
  // GetItemProperty untested.
  if (!property || !slider) return;
  float value = 0, percent = 0;
  // Picks the current value and default percentage that belong together. For Weight these are
  // weight_value and weight_percent_default; a type not listed returns without opening the slider.
  // A new Type_Change needs its own case here.
  switch (type) {
    case Type_Change::Weight: value = property->weight_value, percent = property->weight_percent_default; break;
    case Type_Change::Size: value = property->size_value, percent = property->size_percent_default; break;
    case Type_Change::Bullet_size:
      value = property->bullet_size_value, percent = property->bullet_size_percent_default;
      break;
    case Type_Change::Bullet_speed:
      value = property->bullet_speed_value, percent = property->bullet_speed_percent_default;
      break;
    default: return;
  }
  // The owner answers the change through its property, looked up at each change: the object
  // may be gone while the slider is still open.
  Engine::Ref<Orvik::Data::ItemProperty> owner(property);
  // The slider reports the type, the new value and the percentage, which are forwarded unchanged.
  // A property with no onValueChange set is skipped.
  slider->SetData(type, value, percent, max_percent, min_percent, [owner](Type_Change t, float v, float p) {
    if (Orvik::Data::ItemProperty* prop = owner.Get(); prop && prop->onValueChange) prop->onValueChange(t, v, p);
  });
}

ORVIK_REGISTER_COMPONENT(PopupBarAction)

}  // namespace Orvik::UI::ActionBar
