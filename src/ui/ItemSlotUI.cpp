/*
 * Runs one entry slot from being filled to its entry landing in the scene. SetData fills the slot
 * and works out its placement bounds. A selection slot then reacts to its toggle, waits a short
 * delay and tells the game controller it is selected. A drag slot selects itself on pointer down,
 * moves a preview by casting a ray from the scene camera, and on drop asks the controller to
 * create the entry. The preview's active flag carries the state from drag to drop: shown means the
 * pointer was last over the scene.
 */
#include "ui/ItemSlotUI.h"

#include <algorithm>

#include "audio/GameAudio.h"
#include "common/GameUtils.h"
#include "control/CameraController.h"
#include "control/GameController.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "services/GameAds.h"
#include "ui/ButtonUI.h"
#include "ui/CategorySlotUI.h"
#include "ui/GroupItemController.h"
#include "ui/ItemSlotDragDrop.h"
#include "ui/ModelIcon.h"

namespace Orvik::UI {

using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;
using Orvik::Controller::GameController;
using Orvik::Data::SO::Category_Item;

namespace {

Engine::Camera* SceneCamera() {
  if (auto* cc = Orvik::Controller::CameraController::Get())
    if (Engine::Camera* c = cc->GetCamera()) return c;
  return Engine::Camera::main();
}

Vector2 ScreenSize() {
  if (Engine::Screen::width() > 0 && Engine::Screen::height() > 0)
    return Vector2(Engine::Screen::width(), Engine::Screen::height());
  if (Engine::UiSystem::Get().installed()) return Engine::UiSystem::Get().screenSize();
  return Vector2(1920, 1080);
}

GameObject* SandboxContainer() {
  GameController* gc = GameController::Get();
  return gc ? gc->sceneContainer.Get() : nullptr;
}

// The pointer is over the scene when the topmost control under it is the list overlay.
bool OverScene(Vector2 p) {
  // Without a UI system no control can cover the scene, so every point counts as over it.
  if (!Engine::UiSystem::Get().installed()) return true;
  Engine::UiElement* top = Engine::UiSystem::Get().TopControlAt(p);
  return top && top->controlName() == "overlay";
}

}  // namespace

Engine::UiToggle* ItemSlotUI::FindToggle() {
  if (!toggle) toggle = gameObject()->GetComponent<Engine::UiToggle>();
  return toggle.Get();
}

void ItemSlotUI::Start() {
  if (use_select) return;
  // Drag slots take the finger themselves: down begins the drag, moves drag the preview, the
  // end of a drag drops the entry. A tap ends no drag, so it leaves the entry selected.
  Engine::UiPointerArea* a = gameObject()->GetComponent<Engine::UiPointerArea>();
  if (!a) a = gameObject()->AddComponent<Engine::UiPointerArea>();
  area_ = a;
  downToken_ = a->onPointerDown.Subscribe([this](const Engine::UiPointerEvent& e) { OnEventBeginDrag(e); });
  dragToken_ = a->onDrag.Subscribe([this](const Engine::UiPointerEvent& e) { OnEventDrag(e); });
  endDragToken_ = a->onEndDrag.Subscribe([this](const Engine::UiPointerEvent& e) { OnEventDrop(e); });
}

void ItemSlotUI::OnDestroy() {
  if (toggle && toggleToken_) toggle->onValueChanged.Unsubscribe(toggleToken_);
  // A slot destroyed during its click delay never reaches OnDelayClickUi, so the tap flag is taken
  // back here.
  if (IsInvoking("OnDelayClickUi")) SetClickUI(false);
  if (area_) {
    area_->onPointerDown.Unsubscribe(downToken_);
    area_->onDrag.Unsubscribe(dragToken_);
    area_->onEndDrag.Unsubscribe(endDragToken_);
  }
}

void ItemSlotUI::SetData(std::shared_ptr<Orvik::Data::SO::ItemDataSO> entry) {
  if (Engine::UiToggle* t = FindToggle()) {
    // Slots are refilled with new entries; without this, one toggle change would call OnClicked
    // once per fill.
    if (toggleToken_) t->onValueChanged.Unsubscribe(toggleToken_);
    toggleToken_ = t->onValueChanged.Subscribe([this](bool v) { OnClicked(v); });
  }
  data = std::move(entry);
  if (!data) return;
  // List slots are named by their entry (and panel), so a scenario or test can find them.
  if (toggle || icon) gameObject()->SetName((groupItemController ? "Slot_" : "SlotExtend_") + data->id);
  templateItemUI = data->templateUI;
  templateItemDrag = data->templateDrag;
  if (icon) {
    if (!data->icon.empty()) {
      icon->sprite.path = data->icon;
      icon->sprite.texture.reset();
    } else if (Engine::TexturePtr tex =
                   ModelIcon::ForTemplate(templateItemUI.empty() ? templateItemDrag : templateItemUI)) {
      icon->sprite.Set(tex, true);
    }
  }
  if (label) label->text = CategorySlotUI::Caption(data->id);
  ShowError(data->error);
  category_Item = data->category;
  size = data->size;
  // A reused slot starts without the previous entry's preview.
  if (itemDragDrop) Engine::World::Destroy(itemDragDrop.Get());
  itemDragDrop = nullptr;
  DefineBoundScreen();
}

void ItemSlotUI::ShowError(const std::string& error) {
  // A player's file that could not be read: its slot says why where the picture would be.
  GameObject* shown = nullptr;
  // The message object is made once and found again by its name on later fills, so error texts do
  // not pile up in a reused slot.
  for (const auto& c : gameObject()->children())
    if (c->name() == "Error") shown = c.get();
  if (icon) icon->gameObject()->SetActive(error.empty());
  if (error.empty()) {
    if (shown) shown->SetActive(false);
    return;
  }
  if (!shown) {
    shown = GameObject::Create("Error", gameObject());
    auto* t = shown->AddComponent<Engine::UiText>();
    t->anchorMin = Vector2(0, 0);
    t->anchorMax = Vector2(1, 1);
    t->anchoredPosition = Vector2(0, 24);
    t->sizeDelta = Vector2(-20, -64);
    t->fontSize = 22;
    t->wrap = true;
    t->raycastTarget = false;
    t->color = Engine::Color(0.75f, 0.12f, 0.1f, 1);
  }
  shown->SetActive(true);
  if (auto* t = shown->GetComponent<Engine::UiText>()) t->text = error;
}

// Turns the margin into bounds and overwrites size with screen fractions, so size must hold fresh
// reference pixels before each call. A zero component takes its default. For example, a size of
// (192, 0) on a 1280 x 720 screen becomes (0.1, 0.25), giving minX 128, maxX 1152, minY 180 and
// maxY 720.
void ItemSlotUI::DefineBoundScreen() {
  size = size / Vector2(1920, 1080);
  if (size.x == 0) size.x = 0.2f;
  if (size.y == 0) size.y = 0.25f;
  const Vector2 screen = ScreenSize();
  minX = size.x * screen.x;
  maxX = (1 - size.x) * screen.x;
  minY = size.y * screen.y;
  maxY = screen.y;  // no margin at the top
}

// A margin above half the screen makes minX larger than maxX, and std::clamp is undefined for a
// reversed range. Taking the larger as the upper limit pins x instead: minX 600 and maxX 400 give
// 600.
Vector3 ItemSlotUI::GetAvaiablePos(const Vector3& pos) const {
  return Vector3(std::clamp(pos.x, minX, std::max(minX, maxX)), std::clamp(pos.y, minY, std::max(minY, maxY)), pos.z);
}

void ItemSlotUI::SetClickUI(bool click) { ButtonUI::SetInterfaceTap(click); }

// Selection does not happen here: switching on raises the tap flag and starts the delay, and
// OnDelayClickUi selects the slot when it runs out. Switching on again meanwhile restarts the
// delay, so one selection follows.
void ItemSlotUI::OnClicked(bool value) {
  Orvik::Controller::GameAds::ShowInterstitialAd();
  if (!value) return;
  if (auto* audio = Orvik::GameAudio::Get()) audio->ClickButton();
  SetClickUI(true);
  CancelInvoke("OnDelayClickUi");
  Invoke("OnDelayClickUi", ButtonUI::kClickUiSeconds, [this] { OnDelayClickUi(); });
}

void ItemSlotUI::OnDelayClickUi() {
  SetClickUI(false);
  if (GameController* gc = GameController::Get()) gc->SetItemSelected(this);
  // Set without notice, so that switching the toggle back does not run OnClicked again.
  if (Engine::UiToggle* t = FindToggle()) t->SetIsOnWithoutNotify(false);
}

void ItemSlotUI::SetFirstSelect() {
  if (Engine::UiToggle* t = FindToggle()) t->SetIsOnWithoutNotify(true);
  if (GameController* gc = GameController::Get()) gc->SetItemSelected(this);
}

void ItemSlotUI::SetToggleOff() {
  if (Engine::UiToggle* t = FindToggle()) t->SetIsOn(false);
}

bool ItemSlotUI::previewShown() const { return itemDragDrop && itemDragDrop->activeSelf(); }

void ItemSlotUI::OnEventBeginDrag(const Engine::UiPointerEvent& e) {
  Orvik::Controller::GameAds::ShowInterstitialAd();
  // The list itself keeps scrolling under a vertical drag (the scroll list reads the same
  // finger), so the start of the drag only has to be noted here.
  if (GroupItemController* g = groupItemController.Get()) g->is_dragging_item = true;
  GameController* gc = GameController::Get();
  if (gc) gc->SetItemSelected(this);
  GameObject* container = SandboxContainer();
  // The holder's position stores the pointer in screen pixels, not a place in the world;
  // OnChangeDepth reads it back when the depth changes without a drag event.
  if (!dragObj) {
    GameObject* holder = GameObject::Create("drag_item_temp");
    if (container) holder->SetParent(container, true);
    dragObj = holder;
  }
  dragObj->transform().SetPosition(Vector3(e.position, 0));
  // The preview is made on the first press and kept for later drags until SetData drops it. It is
  // faded only here, as a second pass would add its renderers to the lists again.
  if (!itemDragDrop && !templateItemUI.empty()) {
    if (GameObject* preview = Engine::Templates::Instantiate(templateItemUI, container)) {
      if (auto* fade = preview->GetComponent<ItemSlotDragDrop>()) fade->GetAllRenderersInHierarchy(preview->transform());
      itemDragDrop = preview;
    }
  }
  if (itemDragDrop) {
    itemDragDrop->transform().SetPosition(dragObj->transform().position());
    itemDragDrop->SetActive(false);
  }
  if (auto* audio = Orvik::GameAudio::Get()) audio->ClickButton();
}

// Casts a ray from the camera through the screen point, then places the preview from the line
// between camera and hit, at the z of posZCreateItem or, without one, the hit's own z. With no
// camera, preview or hit it returns false and leaves the preview where it was.
bool ItemSlotUI::ProjectPreview(Vector2 screen) {
  Engine::Camera* cam = SceneCamera();
  GameController* gc = GameController::Get();
  if (!cam || !itemDragDrop) return false;
  const Engine::Ray ray = cam->ScreenPointToRay(screen);
  Engine::RaycastHit hit;
  if (!Engine::Physics::Raycast(ray.origin, ray.direction, &hit, Engine::Physics::Infinity, ~0u)) return false;
  const float z = gc && gc->posZCreateItem ? gc->posZCreateItem->transform().position().z : hit.point.z;
  itemDragDrop->transform().SetPosition(
      Orvik::Utils::GameUtils::GetPositionOnLine(cam->transform().position(), hit.point, z));
  return true;
}

void ItemSlotUI::OnEventDrag(const Engine::UiPointerEvent& e) {
  if (!itemDragDrop || !dragObj) return;
  dragObj->transform().SetPosition(Vector3(e.position, 0));
  // This must run before the light line is set, which reads the preview's new position. If the ray
  // hits nothing, the preview keeps its last position.
  ProjectPreview(e.position);
  GroupItemController* g = groupItemController.Get();
  if (OverScene(e.position)) {
    itemDragDrop->SetActive(true);
    if (g) {
      if (category_Item != Category_Item::Doll) g->SetLineLight(true, itemDragDrop->transform().position());
      g->ShowSliderChangeDepth(true);
      g->onActionChangeDepth = [this](float z) { OnChangeDepth(z); };
    }
  } else {
    itemDragDrop->SetActive(false);
    if (g) {
      g->SetLineLight(false, Vector3(0));
      g->ShowSliderChangeDepth(false);
    }
  }
}

void ItemSlotUI::OnEventDrop(const Engine::UiPointerEvent& e) {
  GroupItemController* g = groupItemController.Get();
  if (g) {
    // Cleared before the early return below, so a drag without a preview also ends for the panel.
    g->is_dragging_item = false;
    g->SetLineLight(false, Vector3(0));
  }
  if (!itemDragDrop || !dragObj) return;
  dragObj->transform().SetPosition(Vector3(e.position, 0));
  GameController* gc = GameController::Get();
  // A hidden preview means the finger was last over the list: nothing is created.
  if (itemDragDrop->activeSelf()) {
    // Only the drop is clamped, while the preview follows the raw pointer: with minX 128, a
    // release at x 50 casts its ray through x 128.
    const Vector3 screen = GetAvaiablePos(Vector3(e.position, 0));
    Engine::Camera* cam = SceneCamera();
    Engine::RaycastHit hit;
    if (cam && gc) {
      const Engine::Ray ray = cam->ScreenPointToRay(screen);
      if (Engine::Physics::Raycast(ray.origin, ray.direction, &hit, Engine::Physics::Infinity, ~0u) && hit.gameObject &&
          !hit.gameObject->CompareTag("ragdoll") && !hit.gameObject->CompareTag("item")) {
        Vector3 drop = hit.point;
        if (auto* fade = itemDragDrop->GetComponent<ItemSlotDragDrop>()) drop.y += fade->offsetY_drop;
        gc->CreateItem(drop);
        if (auto* audio = Orvik::GameAudio::Get()) audio->PlaySFX("drop_item", clipDrop, 0.7f, true, false);
      }
    }
  }
  if (g) g->ShowSliderChangeDepth(false);
  itemDragDrop->SetActive(false);
  // Deselecting comes after CreateItem, since the controller reads the entry through the selected
  // slot.
  if (gc) gc->SetItemSelected(nullptr);
}

// Projects the last pointer position again, so the new depth comes from posZCreateItem and not
// from the argument. The light line follows only while the preview is shown, and not for a Doll.
void ItemSlotUI::OnChangeDepth(float /*posZ*/) {
  if (!itemDragDrop || !dragObj) return;
  ProjectPreview(Vector2(dragObj->transform().position()));
  GroupItemController* g = groupItemController.Get();
  if (g && category_Item != Category_Item::Doll && itemDragDrop->activeSelf())
    g->SetLineLight(true, itemDragDrop->transform().position());
}

ORVIK_REGISTER_COMPONENT(ItemSlotUI)

}  // namespace Orvik::UI
