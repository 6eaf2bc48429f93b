/*
 * Turns taps and holds on the room into objects at the creation depth, and keeps the books on
 * dolls. A slot goes into itemSelected, OnClickNoneDragger picks the placing path from the entry's
 * category and input type, and CreateUnderContainer makes the object for the tap paths. Living
 * dolls sit in lstDollCreated with count_doll beside it, corpses in lstDollDead; OnDollDead moves
 * a doll from one to the other, and the menu is told when the count changes. Code that creates or
 * removes a doll must keep list, count and menu in step.
 */
#include "control/GameController.h"

#include <algorithm>

#include "common/GameUtils.h"
#include "common/KeyLocal.h"
#include "control/CameraController.h"
#include "common/DelayDestroy.h"
#include "control/GameOptimize.h"
#include "control/InputController.h"
#include "control/SceneBoundsGuard.h"
#include "control/SandboxMenu.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "ragdoll/DraggerDoll.h"
#include "items/PowerAction.h"
#include "items/Rope.h"
#include "services/GameAds.h"

namespace Orvik::Controller {

using Engine::GameObject;
using Engine::Vector3;
using Orvik::Data::SO::Category_Item;
using Orvik::Data::SO::Item_Input_Type;
using Orvik::Utils::GameUtils;

namespace {
// Effects come back this long (game seconds) after a crowded explosion paused them.
constexpr float kEffectPauseSeconds = 2.0f;

Vector3 CameraPosition() {
  if (auto* cc = CameraController::Get()) return cc->GetCameraPosition();
  if (auto* cam = Engine::Camera::main()) return cam->transform().position();
  return Vector3(0);
}
}  // namespace

// GameController::Get casts the registered host back to this class, so it finds the controller
// from here until OnDestroy leaves.
void GameController::Awake() { Orvik::Utils::SandboxScene::Enter(this); }

void GameController::OnDestroy() { Orvik::Utils::SandboxScene::Leave(this); }

void GameController::Start() {
  SandboxMenu* menu = SandboxMenu::Get();
  if (!menu && !templateMainMenu.empty()) {
    if (GameObject* o = Engine::Templates::Instantiate(templateMainMenu)) menu = o->GetComponentInChildren<SandboxMenu>(true);
  }
  if (menu) {
    currentMainMenu = menu->gameObject();
    menu->gameObject()->SetActive(true);
    menu->UpdateCurrentDoll(count_doll, max_doll);
    menu->ResetSlideMoveCam();
    menu->ShowNativeBannerAd(true);
  }
  SetEffect(GameUtils::GetIntLocal(Orvik::Utils::KeyLocal::Effect) != 0);
  GameAds::StartCountInterAd(false);
  if (firstDoll) lstDollCreated.push_back(firstDoll);
  if (!gameObject()->GetComponent<SceneBoundsGuard>()) gameObject()->AddComponent<SceneBoundsGuard>();
  if (!objContainerEffect) {
    GameObject* c = GameObject::Create("container_effect");
    c->transform().SetPosition(Vector3(0));
    if (sceneContainer) c->SetParent(sceneContainer.Get());
    objContainerEffect = c;
  }
  Engine::Time::timeScale = menu ? menu->GetTimeScale() : 1.5f;
}

std::optional<float> GameController::CreationDepth() const {
  if (!posZCreateItem) return std::nullopt;
  return posZCreateItem->transform().position().z;
}

Vector3 GameController::CreationPoint(const Vector3& worldPoint) const {
  // With the camera at (0, 0, -10), a hit at (4, 0, 10) and the plane at z 0, the sight line is
  // halfway along, so the point is (2, 0, 0). Without a plane the hit keeps its own depth.
  const float z = posZCreateItem ? posZCreateItem->transform().position().z : worldPoint.z;
  return GameUtils::GetPositionOnLine(CameraPosition(), worldPoint, z);
}

// Runs for a new choice and for clearing with null. Both restart the two-tap count and destroy a
// rope that has only its first end tied, so a finished rope must leave ropePending before this is
// called.
void GameController::SetItemSelected(ItemSlotEntry* slot) {
  count_current_click = 0;
  if (GameObject* half = ropePending.Get()) Engine::World::Destroy(half);
  ropePending.Reset();
  itemSelected = slot;
}

// Records the template name for TemplateOf but leaves lstObjCreated and the doll count to the
// caller. Null means an empty name or a failed instantiation, with nothing recorded.
GameObject* GameController::CreateUnderContainer(const std::string& templateName, const Vector3& position) {
  if (templateName.empty()) return nullptr;
  GameObject* o = Engine::Templates::Instantiate(templateName, sceneContainer.Get());
  if (!o) return nullptr;
  o->transform().SetLocalScale(Vector3(1));
  o->transform().SetPosition(position);
  // Entries whose object is gone are dropped at each creation, so the list does not grow with
  // everything ever placed.
  std::erase_if(createdTemplates_, [](const auto& e) { return !e.first; });
  createdTemplates_.emplace_back(o, templateName);
  return o;
}

std::string GameController::TemplateOf(const GameObject* object) const {
  if (!object) return {};
  for (const auto& [o, name] : createdTemplates_)
    if (o.Get() == object) return name;
  // The authored doll is a template instance named as its template.
  if (object == firstDoll.Get() && Engine::Assets::Exists(Engine::Templates::PathOf(object->name())))
    return object->name();
  return {};
}

GameObject* GameController::RestoreCreated(const std::string& templateName, bool isDoll, const Vector3& position,
                                           const Engine::Quaternion& rotation) {
  if (isDoll && count_doll >= max_doll) return nullptr;
  GameObject* o = CreateUnderContainer(templateName, position);
  if (!o) return nullptr;
  o->transform().SetRotation(rotation);
  if (isDoll) {
    count_doll += 1;
    if (auto* menu = SandboxMenu::Get()) menu->UpdateCurrentDoll(count_doll, max_doll);
    lstDollCreated.push_back(o);
  }
  lstObjCreated.push_back(o);
  return o;
}

GameObject* GameController::CreateItem(const Vector3& hit) {
  ItemSlotEntry* slot = itemSelected.Get();
  if (!slot) return nullptr;
  const bool isDoll = slot->category_Item == Category_Item::Doll;
  if (isDoll && count_doll >= max_doll) return nullptr;
  GameObject* o = CreateUnderContainer(slot->templateItemDrag, CreationPoint(hit));
  if (!o) return nullptr;
  if (isDoll) {
    count_doll += 1;
    if (auto* menu = SandboxMenu::Get()) menu->UpdateCurrentDoll(count_doll, max_doll);
    lstDollCreated.push_back(o);
    // The new doll is already in the living list here, so it counts toward the crowding limit that
    // may remove a corpse.
    DeleteLatestDollDead();
  }
  lstObjCreated.push_back(o);
  return o;
}

Engine::MaterialPtr GameController::GetMatByStatus(Orvik::Data::Projectiles_Type type) const {
  for (auto& m : lstMatStatus)
    if (m.type == type) return m.material;
  return nullptr;
}

void GameController::OnDollDead(RagdollController* doll) {
  if (!doll) return;
  GameObject* node = doll->gameObject();
  auto it = std::find_if(lstDollCreated.begin(), lstDollCreated.end(), [&](auto& r) { return r.Get() == node; });
  // Only a doll still on the living list is moved, so a second report of the same death cannot
  // free two slots or list the corpse twice.
  if (it == lstDollCreated.end()) return;
  lstDollCreated.erase(it);
  count_doll = std::max(count_doll - 1, 0);
  lstDollDead.emplace_back(doll);
  if (auto* menu = SandboxMenu::Get()) menu->UpdateCurrentDoll(count_doll, max_doll);
}

// Despite its name this removes the corpse whose doll was created first, and at most one per call.
void GameController::DeleteLatestDollDead() {
  // A corpse can go another way (out of the world, deleted, blown up); left in the list it
  // would count as crowding and, sorted first, stand in front of every real corpse for good.
  std::erase_if(lstDollDead, [](const Engine::Ref<RagdollController>& d) { return !d; });
  // Living and dead together may reach 3 before a corpse goes: 2 living and 1 dead are left alone,
  // while 3 living and 1 dead make 4 and cost the corpse.
  if (lstDollDead.size() + lstDollCreated.size() < 4) return;
  if (lstDollDead.empty()) return;
  std::stable_sort(lstDollDead.begin(), lstDollDead.end(),
                   [](auto& a, auto& b) { return a->timeCreated < b->timeCreated; });
  RagdollController* oldest = lstDollDead.front().Get();
  lstDollDead.erase(lstDollDead.begin());
  oldest->DestroyPath();
  Engine::World::Destroy(oldest->gameObject());
}

void GameController::RemoveObject(GameObject* object) {
  if (!object) return;
  auto same = [object](const Engine::Ref<GameObject>& r) { return r.Get() == object; };
  // The count drops only when the object was on the living list; a corpse gave its slot back in
  // OnDollDead already.
  if (std::erase_if(lstDollCreated, same) > 0) {
    count_doll = std::max(count_doll - 1, 0);
    if (auto* menu = SandboxMenu::Get()) menu->UpdateCurrentDoll(count_doll, max_doll);
  }
  // Expired references go too, and testing for them first keeps the gameObject call off a null
  // reference.
  std::erase_if(lstDollDead, [object](const Engine::Ref<RagdollController>& r) { return !r || r->gameObject() == object; });
  std::erase_if(lstObjCreated, same);
  if (auto* doll = object->GetComponent<RagdollController>()) doll->DestroyPath();
  Engine::World::Destroy(object);
}

void GameController::ClearAll() {
  for (auto& o : lstObjCreated)
    if (o) Engine::World::Destroy(o.Get());
  Orvik::Helper::DelayDestroy::CleanAll();
  RagdollController::CleanAll();
  Orvik::Action::DraggerDoll::CleanAll();
  // Nothing above goes through RemoveObject, so the lists, the template records and the count are
  // emptied here together; a leftover count would keep new dolls out.
  lstDollCreated.clear();
  lstObjCreated.clear();
  lstDollDead.clear();
  createdTemplates_.clear();
  count_doll = 0;
  if (auto* menu = SandboxMenu::Get()) menu->UpdateCurrentDoll(0, max_doll);
}

// Low quality overrides the request, so the saved setting cannot turn the volume on there.
void GameController::SetEffect(bool value) {
  if (auto* opt = Orvik::Helper::GameOptimize::Get(); opt && opt->IsLowQuality()) value = false;
  if (volumeProcess) volumeProcess->SetActive(value);
}

bool GameController::CheckScaleExplosive() {
  if (count_doll < 4) return false;
  auto* opt = Orvik::Helper::GameOptimize::Get();
  const bool low = opt && opt->IsLowQuality();
  // Low quality already keeps the volume off, so there is nothing to pause. The handle test allows
  // one pause at a time: further explosions during the wait do not restart it.
  if (!low && !corouWaitFPS) corouWaitFPS = StartRoutine(WaitFps());
  return true;
}

Engine::Routine GameController::WaitFps() {
  if (volumeProcess) volumeProcess->SetActive(false);
  co_await Engine::WaitForSeconds(kEffectPauseSeconds);
  // The setting is read again after the wait, so a change made during the pause is honoured.
  SetEffect(GameUtils::GetIntLocal(Orvik::Utils::KeyLocal::Effect) != 0);
  // Clearing the handle lets CheckScaleExplosive start the next pause.
  corouWaitFPS = {};
}

float GameController::OnChangeDepthDragger(float value) const {
  if (!minDepthItem || !maxDepthItem) return 0;
  const float z0 = minDepthItem->transform().position().z, z1 = maxDepthItem->transform().position().z;
  return z0 + std::clamp(value, 0.0f, 1.0f) * (z1 - z0);
}

// The inverse mapping: with markers at -2 and 6, z 0 gives (0 + 2) / 8 = 0.25. Markers in the
// opposite order work too, as both differences change sign together.
float GameController::OnChangeDepthWithTouch(float z) const {
  if (!minDepthItem || !maxDepthItem) return 0;
  const float z0 = minDepthItem->transform().position().z, z1 = maxDepthItem->transform().position().z;
  if (z1 == z0) return 0;
  return std::clamp((z - z0) / (z1 - z0), 0.0f, 1.0f);
}

void GameController::OnDoubleClickObj(Orvik::Action::DragAction* dragger) {
  if (is_joystick_control || !dragger) return;
  draggerSellectBar = dragger;
  if (auto* menu = SandboxMenu::Get()) menu->ShowPopupBarAction();
}

void GameController::OnClickNoneDragger(const Vector3& posHit, const Vector3& posTouch) {
  ItemSlotEntry* slot = itemSelected.Get();
  if (!slot || !slot->use_select || !slot->data) return;
  const auto& entry = *slot->data;
  if (entry.category == Category_Item::Rope) {
    PlaceRope(entry, posTouch);
    return;
  }
  const bool powerOrRope = Orvik::Data::SO::IsPowerOrRope(entry.category);
  const bool power = entry.category == Category_Item::Power;
  switch (entry.input_Type) {
    case Item_Input_Type::Click: {
      count_current_click = 0;
      if (powerOrRope) {
        GameObject* o = CreateUnderContainer(entry.templateClick1, CreationPoint(posHit));
        if (o) {
          if (auto* p = o->GetComponentInChildren<Orvik::Power::PowerAction>(true)) id_generate_power = p->GenerateID();
        }
        // A power is used up by one tap, while the branch below keeps its item selected for
        // further taps.
        SetItemSelected(nullptr);
      } else {
        Engine::Camera* cam = CameraController::Get() ? CameraController::Get()->GetCamera() : Engine::Camera::main();
        if (!cam) return;
        const Vector3 screen = slot->GetAvaiablePos(posTouch);
        const Engine::Ray ray = cam->ScreenPointToRay(screen);
        Engine::RaycastHit hit;
        if (Engine::Physics::Raycast(ray.origin, ray.direction, &hit)) CreateItem(hit.point);
      }
      break;
    }
    case Item_Input_Type::Two_Click: {
      const Vector3 point = CreationPoint(posHit);
      if (count_current_click == 0) {
        count_current_click = 1;
        GameObject* o = CreateUnderContainer(entry.templateClick1, point);
        if (o && power) {
          if (auto* p = o->GetComponentInChildren<Orvik::Power::PowerAction>(true)) id_generate_power = p->GenerateID();
        }
      } else {
        count_current_click = 0;
        GameObject* o = CreateUnderContainer(entry.templateClick2, point);
        if (o && power) {
          if (auto* p = o->GetComponentInChildren<Orvik::Power::PowerAction>(true)) {
            // The id kept from the first tap ties this half to the one placed then.
            p->MatchId(id_generate_power);
            p->Init();
          }
        }
        SetItemSelected(nullptr);
      }
      break;
    }
    default:
      break;
  }
}

bool GameController::IsPlacingRope() const {
  const ItemSlotEntry* slot = itemSelected.Get();
  return slot && slot->use_select && slot->data && slot->data->category == Category_Item::Rope;
}

// Two_Click ropes take two calls, the first leaving a half-tied rope in ropePending; other input
// types are hung in one. A tap that meets nothing or gives no valid anchor returns early and keeps
// the selection, so the player can try again.
void GameController::PlaceRope(const Orvik::Data::SO::ItemDataSO& entry, const Vector3& posTouch) {
  Engine::Camera* cam = CameraController::Get() ? CameraController::Get()->GetCamera() : Engine::Camera::main();
  if (!cam) return;
  const Engine::Ray ray = cam->ScreenPointToRay(Engine::Vector2(posTouch));
  Engine::RaycastHit hit;
  if (!Engine::Physics::Raycast(ray.origin, ray.direction, &hit)) return;
  const auto at = Orvik::Action::RopeAnchor::FromHit(hit, CreationPoint(hit.point));
  if (!at.valid) return;
  auto ropeOf = [](GameObject* o) { return o ? o->GetComponentInChildren<Orvik::Action::Rope>(true) : nullptr; };
  // The rope reports whether it was made; a refused one is destroyed and never enters
  // lstObjCreated.
  auto keep = [this](GameObject* o, bool made) {
    if (made) lstObjCreated.push_back(o);
    else Engine::World::Destroy(o);
  };
  if (entry.input_Type == Item_Input_Type::Two_Click) {
    // The waiting rope decides which tap this is, not count_current_click: if it was destroyed in
    // between, the lookup gives null and this tap starts a new one.
    Orvik::Action::Rope* pending = ropeOf(ropePending.Get());
    if (!pending) {
      GameObject* o = CreateUnderContainer(entry.templateClick1, at.point);
      Orvik::Action::Rope* rope = ropeOf(o);
      if (!rope) {
        if (o) Engine::World::Destroy(o);
        return;
      }
      rope->SetFirstAnchor(at);
      ropePending = o;
      count_current_click = 1;
      return;
    }
    count_current_click = 0;
    GameObject* o = ropePending.Get();
    // Must come before SetItemSelected below, which destroys whatever ropePending still holds, the
    // finished rope included.
    ropePending.Reset();
    keep(o, pending->Tie(at));
  } else {
    GameObject* o = CreateUnderContainer(entry.templateClick1, at.point);
    Orvik::Action::Rope* rope = ropeOf(o);
    if (!rope) {
      if (o) Engine::World::Destroy(o);
      return;
    }
    keep(o, rope->Hang(at));
  }
  SetItemSelected(nullptr);
}

// A floor hit, passed with changeZ set, creates the object or moves it in full. A wall or ceiling
// hit only slides an existing one along x and keeps its height and depth.
GameObject* GameController::OnHoldNoneDragger(const Vector3& pos, bool changeZ) {
  ItemSlotEntry* slot = itemSelected.Get();
  if (!slot || !slot->use_select || !slot->data || slot->data->input_Type != Item_Input_Type::Hold) return nullptr;
  count_current_click = 0;
  if (!objCreatedHold && changeZ) {
    objCreatedHold = Engine::Templates::Instantiate(slot->data->templateClick1, sceneContainer.Get());
  }
  if (GameObject* hold = objCreatedHold.Get()) {
    if (changeZ) {
      hold->transform().SetPosition(pos);
    } else {
      Vector3 p = hold->transform().position();
      p.x = pos.x;
      hold->transform().SetPosition(p);
    }
    if (slot->data->category == Category_Item::Power) {
      if (auto* p = hold->GetComponentInChildren<Orvik::Power::PowerAction>(true)) p->GenerateID();
    }
  }
  return nullptr;
}

void GameController::OnReleaseInput() {
  // Each release schedules its own removal; the name only groups them.
  Invoke("DelayDestroyCreatedHold", 2.0f, [this] { DelayDestroyCreatedHold(); });
}

void GameController::DelayDestroyCreatedHold() {
  if (GameObject* hold = objCreatedHold.Get()) Engine::World::Destroy(hold, 0.1f);
  // Letting go at once allows a new hold to create its own object while the old one waits out the
  // 0.1 delay.
  objCreatedHold.Reset();
}

void GameController::OnDeactiveDragger() {
  if (auto* input = InputController::Get()) input->OnDeactiveJoint();
}

ORVIK_REGISTER_COMPONENT(GameController)

}  // namespace Orvik::Controller
