#pragma once
#include <cstdint>

#include "engine/core/Fields.h"
#include "engine/input/Touch.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/LineRenderer.h"
#include "ragdoll/DraggerDoll.h"
#include "items/DraggerItem.h"

namespace Orvik::Controller {

// The sandbox's per-frame touch driver. The first finger grabs a doll bone or an item and
// drags it on the finger anchor (a DraggerItem on a body that chases the finger); taps open
// the action bar, delete in delete mode or hand the point to the game controller. A second
// finger swipes a held doll in depth during its first 0.3 s and aims a held item after that.
class InputController : public Engine::Component {
  ORVIK_COMPONENT(InputController)
 public:
  enum class TouchMode : uint8_t { None = 0, Click = 1, Hold_Mode = 2, Drag_Mode = 3, Double_click = 4 };

  static InputController* Get() { return api; }

  bool isDraggingFirst = false;
  TouchMode touchModeFirst = TouchMode::None;
  float timeCountModeFirst = 0;
  Engine::Vector3 lastPosFirst{0};
  Engine::Vector3 lastPosSecond{0};
  bool isDraggingSecond = false;
  TouchMode touchModeSecond = TouchMode::None;
  float timeCountModeSecond = 0;
  uint32_t layerMaskRayHit = 0xFFFFFFFFu;
  Engine::Ref<Engine::LineRenderer> lineJointDragger;
  Engine::Ref<Orvik::Action::DraggerItem> draggerSpringJoint;
  float touchOffset = 1;
  Engine::Ref<Engine::GameObject> muzzleTouch;
  Engine::Ref<Orvik::Action::DragAction> draggerObj;
  float max_Z = 8;
  float lastTapTimeFirst = 0;
  static constexpr float doubleTapThreshold = 0.4f;
  bool is_click_ui = false;

  void Awake() override { api = this; }
  void OnDestroy() override {
    if (api == this) api = nullptr;
  }
  void Start() override;
  void Update() override { DetectTouch(); }

  void DetectTouch();
  // Drops whatever the finger holds (things were moved from outside).
  void OnDeactiveJoint();
  // The depth slider's callback: `z` is a world depth.
  void OnSliderChangeDepth(float z);
  bool IsClickUI() const;
  void SetClickUI(bool value) { is_click_ui = value; }
  // Where a held item is drawn from a finger at screen x: `offset` pixels toward the middle;
  // within twice `offset` of the middle the shift turns over smoothly, through straight up at
  // the middle, so the item never jumps, never moves against the finger and stays at least
  // 0.86 `offset` from it.
  static Engine::Vector3 HeldItemShift(float x, float screenWidth, float offset);

  static void DeclareFields(auto& f) {
    using I = InputController;
    f("layerMaskRayHit", &I::layerMaskRayHit)("lineJointDragger", &I::lineJointDragger)(
        "draggerSpringJoint", &I::draggerSpringJoint)("touchOffset", &I::touchOffset)("muzzleTouch", &I::muzzleTouch)(
        "max_Z", &I::max_Z)("isDraggingFirst", &I::isDraggingFirst)("touchModeFirst", &I::touchModeFirst)(
        "timeCountModeFirst", &I::timeCountModeFirst)("isDraggingSecond", &I::isDraggingSecond)(
        "touchModeSecond", &I::touchModeSecond)("timeCountModeSecond", &I::timeCountModeSecond)(
        "is_click_ui", &I::is_click_ui);
  }

 private:
  enum class Held { None, Item, Doll };
  bool sliderShown_ = false;  // this controller showed the depth slider

  void HandleFirst(const Engine::Touch& touch);
  void HandleSecond(const Engine::Touch& touch);
  void OnBeginDragFirst(const Engine::Vector3& p);
  void OnDraggingFirst(const Engine::Vector3& p);
  void OnEndDragFirst(const Engine::Vector3& p);
  void OnBeginDragSecond(const Engine::Vector3& p);
  void OnDraggingSecond(const Engine::Vector3& p);
  void OnHoldingSecond(const Engine::Vector3& p);
  void OnEndDragSecond(const Engine::Vector3& p);
  void ShowDepthSlider();
  void HideDepthSlider();

  Orvik::Action::DraggerItem* HeldItem() const;
  Orvik::Action::DraggerDoll* HeldDoll() const;
  void ShowAnchorAt(const Engine::Vector3& point);
  void SetShown(Engine::GameObject* o, bool shown);
  void SetLineShown(bool shown);
  void SetLine(const Engine::Vector3& a, const Engine::Vector3& b);

  Held held_ = Held::None;
  // Where the first finger took the held doll part: its body and the point in its space.
  Engine::Ref<Engine::RigidBody> grabBody_;
  Engine::Vector3 grabLocal_{0};
  Engine::Vector3 grabTouch_{0};  // where the finger went down on a doll bone
  static inline InputController* api = nullptr;
};

}  // namespace Orvik::Controller

ORVIK_ENUM_NAMES(Orvik::Controller::InputController::TouchMode,
                 {Orvik::Controller::InputController::TouchMode::None, "None"},
                 {Orvik::Controller::InputController::TouchMode::Click, "Click"},
                 {Orvik::Controller::InputController::TouchMode::Hold_Mode, "Hold_Mode"},
                 {Orvik::Controller::InputController::TouchMode::Drag_Mode, "Drag_Mode"},
                 {Orvik::Controller::InputController::TouchMode::Double_click, "Double_click"})
