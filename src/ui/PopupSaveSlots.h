#pragma once
#include <array>

#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "ui/PopupView.h"

namespace Orvik::UI {

// The saved-sandbox popup: three slots, each with its picture, what it holds and when it was
// saved, a SAVE and a LOAD button; a line that says how the last save or load went (what a
// load skipped included). The slot rows are its children "Panel/Slot1".."Panel/Slot3", each
// with "Thumb", "Label", "ButtonSaveSlotN" and "ButtonLoadSlotN"; "Panel/Status" and
// "Panel/ButtonSavesClose".
class PopupSaveSlots : public PopupView {
  ORVIK_COMPONENT(PopupSaveSlots)
 public:
  static constexpr int kSlots = 3;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnShowPopup() override;

  void SaveSlot(int slot);
  void LoadSlot(int slot);
  // Reads the slots again (labels, pictures, which can be loaded).
  void Refresh();
  const std::string& status() const { return status_; }

  // Some instance is showing (the menu counts it among its popups).
  static bool AnyShown();

  static void DeclareFields(auto&) {}

 private:
  struct Row {
    Engine::Ref<Engine::UiImage> thumb;
    Engine::Ref<Engine::UiText> label;
    Engine::Ref<Engine::UiButton> save, load;
  };
  void SetStatus(std::string text);
  std::array<Row, kSlots> rows_;
  Engine::Ref<Engine::UiText> statusText_;
  Engine::Ref<Engine::UiButton> close_;
  std::vector<std::pair<Engine::Ref<Engine::UiButton>, Engine::EventToken>> tokens_;
  std::string status_;
  int waitingLoad_ = 0;  // the slot whose load is still landing
  static inline std::vector<PopupSaveSlots*> instances_;
};

}  // namespace Orvik::UI
