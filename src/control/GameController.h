#pragma once
#include <string>
#include <vector>

#include "common/SandboxScene.h"
#include "control/ItemSlotEntry.h"
#include "control/MaterialStatus.h"
#include "engine/core/Fields.h"
#include "common/DragAction.h"
#include "ragdoll/RagdollController.h"

namespace Orvik::Controller {

// The controller of one sandbox scene: selection, creation of catalogue entries on the
// creation plane, the doll limit and corpse removal, clearing, the depth mapping and the
// effects switch.
class GameController : public Engine::Component, public Orvik::Utils::SandboxScene::Host {
  ORVIK_COMPONENT(GameController)
 public:
  static GameController* Get() { return dynamic_cast<GameController*>(Orvik::Utils::SandboxScene::GetHost()); }

  std::vector<MaterialStatus> lstMatStatus;
  Engine::Ref<Engine::GameObject> sceneContainer;
  Engine::Ref<Engine::GameObject> posZCreateItem;
  Engine::Ref<ItemSlotEntry> itemSelected;
  std::string templateMainMenu;
  Engine::Ref<Engine::GameObject> currentMainMenu;
  Engine::Ref<Engine::GameObject> volumeProcess;
  std::vector<Engine::Ref<Engine::GameObject>> lstObjCreated;
  std::vector<Engine::Ref<Engine::GameObject>> lstDollCreated;
  std::vector<Engine::Ref<RagdollController>> lstDollDead;
  Engine::Ref<Engine::GameObject> firstDoll;
  Engine::Ref<Engine::GameObject> minPosCam, maxPosCam;
  Engine::Ref<Engine::GameObject> minDepthItem, maxDepthItem;
  int32_t max_doll = 3;
  int32_t count_doll = 1;
  Engine::Ref<Engine::GameObject> objContainerEffect;
  Engine::Ref<Orvik::Action::DragAction> draggerSellectBar;
  bool is_joystick_control = false;
  Engine::RoutineHandle corouWaitFPS;
  std::string id_generate_power;
  int32_t count_current_click = 0;
  Engine::Ref<Engine::GameObject> objCreatedHold;
  // A rope tied at its first tap, waiting for the second.
  Engine::Ref<Engine::GameObject> ropePending;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void SetItemSelected(ItemSlotEntry* slot);
  Engine::GameObject* CreateItem(const Engine::Vector3& hit);
  Engine::MaterialPtr GetMatByStatus(Orvik::Data::Projectiles_Type type) const override;
  void OnDollDead(RagdollController* doll) override;
  void DeleteLatestDollDead();
  // Takes one sandbox object out of play as a clear would: a living doll frees its slot, a
  // corpse leaves the corpse list, and the object is destroyed.
  void RemoveObject(Engine::GameObject* object);
  void ClearAll();
  void SetEffect(bool value);
  bool CheckScaleExplosive() override;
  Engine::GameObject* GetEffectContainer() const { return objContainerEffect.Get(); }
  float OnChangeDepthDragger(float value) const;
  float OnChangeDepthWithTouch(float z) const;
  Orvik::Action::DragAction* GetDraggerActionBar() const { return draggerSellectBar.Get(); }
  void OnDoubleClickObj(Orvik::Action::DragAction* dragger);
  void OnClickNoneDragger(const Engine::Vector3& posHit, const Engine::Vector3& posTouch);
  // A rope entry is selected: taps on dolls and items tie it there instead of their usual use.
  bool IsPlacingRope() const;
  Engine::GameObject* OnHoldNoneDragger(const Engine::Vector3& pos, bool changeZ);
  void OnReleaseInput();
  void DelayDestroyCreatedHold();
  void OnDeactiveDragger() override;

  // The scene's side of the sandbox for the layers below.
  Engine::GameObject* SceneContainer() const override { return sceneContainer.Get(); }
  std::optional<float> CreationDepth() const override;
  void ClearSelection() override { SetItemSelected(nullptr); }

  // What a saved sandbox needs: the template an object was made from (the authored first
  // doll's is its name), and an object put back as CreateItem places one, counted the same
  // way. None when it cannot be made or a doll would pass the limit.
  std::string TemplateOf(const Engine::GameObject* object) const;
  Engine::GameObject* RestoreCreated(const std::string& templateName, bool isDoll, const Engine::Vector3& position,
                                     const Engine::Quaternion& rotation);

  // The point of the camera's line of sight through `worldPoint` at the creation plane's depth.
  Engine::Vector3 CreationPoint(const Engine::Vector3& worldPoint) const;

  static void DeclareFields(auto& f) {
    f("lstMatStatus", &GameController::lstMatStatus)("sceneContainer", &GameController::sceneContainer)(
        "posZCreateItem", &GameController::posZCreateItem)("templateMainMenu", &GameController::templateMainMenu)(
        "volumeProcess", &GameController::volumeProcess)("firstDoll", &GameController::firstDoll)(
        "minPosCam", &GameController::minPosCam)("maxPosCam", &GameController::maxPosCam)(
        "minDepthItem", &GameController::minDepthItem)("maxDepthItem", &GameController::maxDepthItem)(
        "max_doll", &GameController::max_doll)("count_doll", &GameController::count_doll)(
        "objContainerEffect", &GameController::objContainerEffect)(
        "is_joystick_control", &GameController::is_joystick_control)(
        "id_generate_power", &GameController::id_generate_power)(
        "count_current_click", &GameController::count_current_click)(
        "lstObjCreated", &GameController::lstObjCreated)("lstDollCreated", &GameController::lstDollCreated);
  }

 private:
  Engine::Routine WaitFps();
  void PlaceRope(const Orvik::Data::SO::ItemDataSO& entry, const Engine::Vector3& posTouch);
  Engine::GameObject* CreateUnderContainer(const std::string& templateName, const Engine::Vector3& position);
  std::vector<std::pair<Engine::Ref<Engine::GameObject>, std::string>> createdTemplates_;
};

}  // namespace Orvik::Controller
