/*
 * Connects the record and replay buttons to the recorder and the list of recordings. A press only
 * requests a toggle; the label and colour are read back from the recorder at every update, so they
 * show its real state however a recording began or ended.
 */
#include "ui/RecordButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiButton.h"
#include "ui/SessionRecorder.h"

namespace Orvik::UI {

void RecordButton::Start() {
  if (auto* b = gameObject()->GetComponent<Engine::UiButton>())
    token_ = b->onClick.Subscribe([] { SessionRecorder::Get().RequestToggle(); });
  if (Engine::UiButton* b = btnReplays.Get())
    replaysToken_ = b->onClick.Subscribe([this] {
      // Looked up at the press, so the popup may be set after Start.
      if (PopupReplays* p = popupReplays.Get()) p->OnShowPopup();
    });
}

void RecordButton::Update() {
  auto* b = gameObject()->GetComponent<Engine::UiButton>();
  if (!b) return;
  const bool on = SessionRecorder::Get().recording();
  b->label = on ? "STOP REC" : "RECORD";
  b->color = on ? Engine::Color(0.85f, 0.15f, 0.15f, 0.95f) : Engine::Color(0.55f, 0.12f, 0.16f, 0.92f);
}

void RecordButton::OnDestroy() {
  if (auto* b = gameObject()->GetComponent<Engine::UiButton>(); b && token_) b->onClick.Unsubscribe(token_);
  token_ = 0;
  if (Engine::UiButton* b = btnReplays.Get()) b->onClick.Unsubscribe(replaysToken_);
  replaysToken_ = 0;
}

ORVIK_REGISTER_COMPONENT(RecordButton)

}  // namespace Orvik::UI
