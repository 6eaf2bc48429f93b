/*
 * Switches a popup's object on and off; IsShown asks about the whole hierarchy, so a popup under a
 * hidden parent counts as closed.
 */
#include "ui/PopupView.h"

#include "audio/GameAudio.h"
#include "engine/core/GameObject.h"

namespace Orvik::UI {

void PopupView::OnShowPopup() { gameObject()->SetActive(true); }

void PopupView::OnClosePopup() {
  if (auto* audio = Orvik::GameAudio::Get()) audio->ClickButton();
  gameObject()->SetActive(false);
}

bool PopupView::IsShown() const { return gameObject()->activeInHierarchy(); }

ORVIK_REGISTER_COMPONENT(PopupView)

}  // namespace Orvik::UI
