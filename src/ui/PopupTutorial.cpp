/*
 * Pages through tutorial tips with a dot lit for the current one. The buttons only move a running
 * counter; ShowPage turns it into an index, hides everything and then shows the one page and dot.
 * The counter outlives closing, so reopening shows the page last seen.
 */
#include "ui/PopupTutorial.h"

#include <cstdlib>

#include "audio/GameAudio.h"
#include "common/GameUtils.h"
#include "common/KeyLocal.h"
#include "engine/core/GameObject.h"

namespace Orvik::UI {

using Orvik::Utils::GameUtils;
using Orvik::Utils::KeyLocal;

void PopupTutorial::Start() {
  const auto bind = [this](const Engine::Ref<Engine::UiButton>& button, std::function<void()> action) {
    // The button is kept with its token so that OnDestroy can unsubscribe; a button that is not
    // set is skipped.
    if (Engine::UiButton* b = button.Get()) tokens_.emplace_back(b, b->onClick.Subscribe(std::move(action)));
  };
  bind(btnNext, [this] { OnClickNext(); });
  bind(btnPrev, [this] { OnClickPrevious(); });
  bind(btnClose, [this] { OnClosePopup(); });
  ShowPage();
  // Seen once already (any stored value): the start-up showing closes at once.
  if (GameUtils::GetIntLocal(KeyLocal::First_Tut) >= 0)
    OnClosePopup();
  else
    GameUtils::SaveLocal(KeyLocal::First_Tut, 1);
}

void PopupTutorial::OnDestroy() {
  for (auto& [button, token] : tokens_)
    if (Engine::UiButton* b = button.Get()) b->onClick.Unsubscribe(token);
  tokens_.clear();
}

void PopupTutorial::OnShowPopup() {
  PopupView::OnShowPopup();
  ShowPage();
}

int PopupTutorial::PageIndex() const {
  const int n = static_cast<int>(lstTutorials.size());
  // An empty list gives 0 instead of a remainder by zero. With 5 pages, counters 7 and -7 both
  // give 2.
  return n == 0 ? 0 : std::abs(currentTut % n);
}

void PopupTutorial::HideAllTut() {
  for (const auto& page : lstTutorials)
    if (Engine::GameObject* o = page.Get()) o->SetActive(false);
  // Set without notice, so changing the dots here does not call their listeners.
  for (const auto& dot : tooglesShow)
    if (Engine::UiToggle* t = dot.Get()) t->SetIsOnWithoutNotify(false);
}

void PopupTutorial::ShowPage() {
  HideAllTut();
  const size_t i = static_cast<size_t>(PageIndex());
  if (i < lstTutorials.size())
    if (Engine::GameObject* o = lstTutorials[i].Get()) o->SetActive(true);
  // Checked apart from the pages, as there may be fewer dots than pages.
  if (i < tooglesShow.size())
    if (Engine::UiToggle* t = tooglesShow[i].Get()) t->SetIsOnWithoutNotify(true);
}

void PopupTutorial::OnClickNext() {
  ++currentTut;
  ShowPage();
  if (auto* audio = Orvik::GameAudio::Get()) audio->ClickButton();
}

void PopupTutorial::OnClickPrevious() {
  --currentTut;
  ShowPage();
  if (auto* audio = Orvik::GameAudio::Get()) audio->ClickButton();
}

ORVIK_REGISTER_COMPONENT(PopupTutorial)

}  // namespace Orvik::UI
