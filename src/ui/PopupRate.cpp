/*
 * Turns a star rating into either a visit to the store page or a quietly stored answer. The star
 * buttons set the rating and redraw, and the send button compares it with the threshold to choose
 * the path. Both paths go through StoreAnswer, while "later" skips it and only restarts the timer.
 */
#include "ui/PopupRate.h"

#include <algorithm>

#include "common/GameUtils.h"
#include "common/KeyLocal.h"
#include "control/RateUsTimer.h"
#include "engine/ui/SystemBrowser.h"

namespace Orvik::UI {

using Orvik::Utils::GameUtils;
using Orvik::Utils::KeyLocal;

namespace {
const Engine::Color kStarOn(1, 1, 1, 1), kStarOff(0.25f, 0.27f, 0.36f, 0.9f);
// Indexed by the star count, so the blank entry stands for zero stars.
const char* const kVerdict[] = {"", "Poor", "Not great", "Okay", "Good", "Great!"};
}  // namespace

void PopupRate::Start() {
  const auto bind = [this](const Engine::Ref<Engine::UiButton>& button, std::function<void()> action) {
    if (Engine::UiButton* b = button.Get()) tokens_.emplace_back(b, b->onClick.Subscribe(std::move(action)));
  };
  // Buttons count from 0 and ratings from 1: the third button gives 3 stars.
  for (size_t i = 0; i < btnStars.size(); ++i) bind(btnStars[i], [this, i] { SetStars(static_cast<int>(i) + 1); });
  bind(btnRate, [this] { OnClickSend(); });
  bind(btnLater, [this] { OnClickClose(); });
  bind(btnNoThanks, [this] { OnClickRateLow(); });
  ShowStars();
}

void PopupRate::OnDestroy() {
  for (auto& [button, token] : tokens_)
    if (Engine::UiButton* b = button.Get()) b->onClick.Unsubscribe(token);
  tokens_.clear();
}

std::string PopupRate::StoreUrl() const {
  const std::string stored = GameUtils::GetStringLocal(KeyStoreUrl);
  return stored.empty() ? storeUrl : stored;
}

void PopupRate::SetStars(int count) {
  stars = std::clamp(count, 1, 5);
  ShowStars();
}

void PopupRate::ShowStars() {
  // With a rating of 3, pictures 0 to 2 are lit and the others dimmed.
  for (size_t i = 0; i < imgStars.size(); ++i)
    if (Engine::UiImage* img = imgStars[i].Get()) img->color = static_cast<int>(i) < stars ? kStarOn : kStarOff;
  // The rating is also a declared field that can be set without SetStars, so it is clamped again
  // to stay inside the table.
  if (Engine::UiText* t = txtStars.Get()) t->text = kVerdict[std::clamp(stars, 0, 5)];
}

void PopupRate::StoreAnswer() {
  // The key is written for high ratings too, since OnClickRate also comes through here.
  GameUtils::SaveLocal(KeyLocal::Low_rating, 1);
  if (auto* timer = Orvik::Controller::RateUsTimer::Get()) timer->SetRateUs();
}

void PopupRate::OnClickRateLow() {
  StoreAnswer();
  OnClosePopup();
}

void PopupRate::OnClickRate() {
  Engine::SystemBrowser::Open(StoreUrl());
  StoreAnswer();
  OnClosePopup();
}

void PopupRate::OnClickClose() {
  if (auto* timer = Orvik::Controller::RateUsTimer::Get()) timer->ResetTimeRateUs();
  OnClosePopup();
}

void PopupRate::OnClickSend() {
  if (stars >= minStarsForStore)
    OnClickRate();
  else
    OnClickRateLow();
}

ORVIK_REGISTER_COMPONENT(PopupRate)

}  // namespace Orvik::UI
