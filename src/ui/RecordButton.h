#pragma once
// The overlay's RECORD button: asks the app to start a recorded session (the sandbox starts
// afresh) or to stop and keep it; its label says which a press does. Beside it, REPLAYS opens
// the list of recordings.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/UiButton.h"
#include "ui/PopupReplays.h"

namespace Orvik::UI {

class RecordButton : public Engine::Component {
  ORVIK_COMPONENT(RecordButton)
 public:
  Engine::Ref<Engine::UiButton> btnReplays;
  Engine::Ref<PopupReplays> popupReplays;

  static void DeclareFields(auto& f) {
    f("btnReplays", &RecordButton::btnReplays)("popupReplays", &RecordButton::popupReplays);
  }

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  Engine::EventToken token_ = 0, replaysToken_ = 0;
};

}  // namespace Orvik::UI
