#include "ui/SceneController.h"

#include <algorithm>
#include <random>

#include <fmt/format.h>

#include "common/GameUtils.h"
#include "common/KeyLocal.h"
#include "common/SceneName.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "services/GameAds.h"
#include "ui/MainMenuController.h"

namespace Orvik::Controller {

namespace {

constexpr float kTimeScale = 1.5f;

void HideBanners() {
  if (GameAds* ads = GameAds::Get()) ads->HideBanner();
  if (MainMenuController* menu = MainMenuController::Get()) menu->ShowNativeBannerAd(false);
}

}  // namespace

void SceneController::Awake() {
  if (api && api != this) {
    Engine::World::Destroy(gameObject());
    return;
  }
  api = this;
  RateUsTimer::Register(this);
  Engine::World::DontDestroyOnLoad(gameObject());
  currentScene = Engine::SceneManager::GetActiveScene().name();
  loadRoutine = false;
  // Whatever loaded a scene in place of the others (this service, a reload, a run started in
  // a sandbox), it is the current one; the rate-us button shows on the title only.
  loadedListener_ = Engine::SceneManager::AddSceneLoadedListener([this](Engine::Scene& scene, Engine::LoadSceneMode mode) {
    if (mode == Engine::LoadSceneMode::Single) currentScene = scene.name();
    if (Engine::UiButton* b = btnRateUs.Get())
      b->gameObject()->SetActive(Engine::SceneManager::GetActiveScene().name() == Orvik::Utils::SceneName::Menu);
  });
}

void SceneController::Start() {
  if (api != this) return;
  Engine::Time::timeScale = kTimeScale;
  // Its own generator, seeded from the game's without drawing from it: when the prompt comes
  // has nothing to do with the simulation and must not shift a seeded run's sequence, yet the
  // same seed still gives the same run.
  const Engine::Random::State state = Engine::Random::GetState();
  rating_.seed(state[0] ^ state[1] ^ state[2] ^ state[3]);
  random_rating = DrawThreshold();
  was_rate_us = Orvik::Utils::GameUtils::GetIntLocal(Orvik::Utils::KeyLocal::Low_rating) == 1;
  // Something that left the plain real-time pace (1) while the services started is undone
  // after a moment (3 s on a clock running at 1.5 times real time); a pause or a slow motion
  // chosen by then is the player's and stays.
  Engine::Tween::DelayedCall(3.0f, [] {
    if (Engine::Time::timeScale == 1.0f) Engine::Time::timeScale = kTimeScale;
  }).SetTimeScale(kTimeScale).SetLink(this);
  if (Engine::UiButton* b = btnRateUs.Get()) {
    rateToken_ = b->onClick.Subscribe([this] { ShowPopupRateUs(); });
    b->gameObject()->SetActive(Engine::SceneManager::GetActiveScene().name() == Orvik::Utils::SceneName::Menu);
  }
  if (popupLoading) popupLoading->SetActive(false);
}

void SceneController::OnDestroy() {
  if (loadedListener_) Engine::SceneManager::RemoveSceneLoadedListener(loadedListener_);
  if (Engine::UiButton* b = btnRateUs.Get()) b->onClick.Unsubscribe(rateToken_);
  if (api == this) {
    RateUsTimer::Unregister(this);
    api = nullptr;
    loadRoutine = false;
  }
}

float SceneController::DrawThreshold() {
  return std::uniform_real_distribution<float>(420.0f, 600.0f)(rating_) * kTimeScale;
}

void SceneController::Update() {
  if (api != this) return;
  if (Engine::Input::GetBackDown()) OnBack();
  CheckShowPopupRateUs();
}

Engine::GameObject* SceneController::FindPopupRateUs() {
  if (Engine::GameObject* o = popupRateUs.Get()) return o;
  // The prompt may come with a later scene or overlay: looked for now and then, not every frame.
  if (Engine::Time::frameCount() % 30 != 0) return nullptr;
  Engine::GameObject* found = nullptr;
  Engine::World::Get().ForEachObject([&](Engine::GameObject& o) {
    if (!found && o.name() == kPopupRateName && !o.isPendingDestroy()) found = &o;
  });
  popupRateUs = found;
  return found;
}

void SceneController::CheckShowPopupRateUs() {
  if (was_rate_us) return;
  Engine::GameObject* popup = FindPopupRateUs();
  if (!popup || popup->activeInHierarchy()) return;
  if (count_time_rate_us > random_rating) {
    count_time_rate_us = 0;
    popup->SetActive(true);
  } else {
    count_time_rate_us += Engine::Time::deltaTime();
  }
}

void SceneController::ShowPopupRateUs() {
  Engine::GameObject* popup = popupRateUs.Get();
  if (!popup) {
    Engine::World::Get().ForEachObject([&](Engine::GameObject& o) {
      if (!popup && o.name() == kPopupRateName && !o.isPendingDestroy()) popup = &o;
    });
    popupRateUs = popup;
  }
  if (popup) popup->SetActive(true);
}

void SceneController::ResetTimeRateUs() {
  random_rating = DrawThreshold();
  count_time_rate_us = 0;
}

void SceneController::SetRateUs() { was_rate_us = true; }

bool SceneController::IsRateUsShown() const {
  const Engine::GameObject* popup = popupRateUs.Get();
  return popup && popup->activeInHierarchy();
}

bool SceneController::IsLoadingShown() const {
  const Engine::GameObject* popup = popupLoading.Get();
  return popup && popup->activeInHierarchy();
}

void SceneController::SetProcessValue(float process) {
  const float value = std::clamp(process, 0.0f, 1.0f);
  if (Engine::UiSlider* slider = sliderProcess.Get()) slider->SetValueWithoutNotify(value);
  if (Engine::UiText* text = txtProcess.Get()) text->text = fmt::format("{:.0f}%", value * 100.0f);
}

void SceneController::LoadScene(const std::string& scene) {
  SceneController* self = api;
  if (self)
    if (Engine::UiButton* b = self->btnRateUs.Get()) b->gameObject()->SetActive(scene == Orvik::Utils::SceneName::Menu);
  if (loadRoutine || scene.empty() || scene == currentScene) return;
  if (!self) {
    // No service (a bare scene in a tool): the load still happens, without its popup.
    currentScene = scene;
    Engine::SceneManager::LoadSceneAsync(scene);
    return;
  }
  loadRoutine = true;
  self->StartRoutine(self->LoadRoutine(scene));
}

Engine::Routine SceneController::LoadRoutine(std::string scene) {
  HideBanners();
  GameAds::StartCountInterAd(is_first_time);
  is_first_time = false;
  SetProcessValue(0);
  if (popupLoading) popupLoading->SetActive(true);
  std::shared_ptr<Engine::SceneLoad> load = Engine::SceneManager::LoadSceneAsync(scene);
  while (true) {
    co_await Engine::WaitForEndOfFrame();
    if (!load->isDone()) {
      SetProcessValue(load->progress());
      continue;
    }
    break;
  }
  if (!load->failed()) currentScene = scene;
  SetProcessValue(1);
  if (popupLoading) popupLoading->SetActive(false);
  loadRoutine = false;
}

void SceneController::ReloadScene() {
  const std::string scene = Engine::SceneManager::GetActiveScene().name();
  HideBanners();
  if (!scene.empty()) Engine::SceneManager::LoadScene(scene);
}

void SceneController::OnBack() {
  if (loadRoutine) return;
  if (IsRateUsShown()) {
    popupRateUs->SetActive(false);
    ResetTimeRateUs();
    return;
  }
  MainMenuController* menu = MainMenuController::Get();
  if (menu && menu->gameObject()->activeInHierarchy()) {
    menu->OnBack();
    return;
  }
  Engine::Log::Info("Back on the title: quitting");
  Engine::Application::Quit();
}

ORVIK_REGISTER_COMPONENT(SceneController)

}  // namespace Orvik::Controller
