#include "ui/LoadingScene.h"

#include <algorithm>

#include <fmt/format.h>

#include "common/SceneName.h"
#include "engine/core/AssetText.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "services/GameAds.h"
#include "services/UMP.h"

namespace Orvik::UI {

using Orvik::Controller::GameAds;
using Orvik::Controller::UMP;

void LoadingScene::Start() {
  currentScene = gameObject()->scene() ? gameObject()->scene()->name() : Orvik::Utils::SceneName::Loading;
  loadRoutine = true;
  StartRoutine(Boot());
}

void LoadingScene::OnDestroy() { loadRoutine = false; }

void LoadingScene::SetProcess(float value) {
  process_ = std::min(value, 1.0f);
  if (Engine::UiSlider* slider = sliderProcess.Get()) slider->SetValueWithoutNotify(process_);
  if (Engine::UiText* text = txtProcess.Get()) text->text = fmt::format("{:.0f}%", process_ * 100.0f);
}

Engine::Routine LoadingScene::Boot() {
  SetProcess(0);
  co_await Engine::WaitForSeconds(1.0);
  if (GameAds* ads = GameAds::Get(); ads && ads->_checkUMP)
    while (UMP* ump = UMP::Instance()) {
      if (ump->Initialize()) break;
      co_await Engine::NextFrame();
    }
  firstTime = static_cast<float>(Engine::Time::unscaledTime());
  const auto elapsed = [this] { return static_cast<float>(Engine::Time::unscaledTime()) - firstTime; };
  auto load = Engine::SceneManager::LoadSceneAsync(Orvik::Utils::SceneName::Menu, Engine::LoadSceneMode::Additive);
  while (!load->isDone()) {
    SetProcess(elapsed() / kMaxWaitSeconds);
    co_await Engine::NextFrame();
  }
  // The title is up behind the boot screen; an opening ad may still come, for a while.
  while (elapsed() <= kMaxWaitSeconds) {
    SetProcess(elapsed() / kMaxWaitSeconds);
    if (GameAds* ads = GameAds::Get(); ads && ads->IsInterstitialOpenLoaded() && ads->IsInterstitialOpenAvaiable()) {
      ads->ShowInterstitialOpenAd();
      break;
    }
    co_await Engine::WaitForSeconds(1.0);
  }
  if (GameAds* ads = GameAds::Get()) ads->DelayLoadAd();
  SetProcess(1);
  co_await Engine::NextFrame();
  loadRoutine = false;
  Engine::SceneManager::UnloadScene(currentScene);
}

namespace {
constexpr const char* kBootOnlyServices = "ad_services";
}  // namespace

void LoadingScene::CreateServices() {
  std::string error;
  const auto text = Engine::ReadAssetText(Engine::SceneManager::PathOf(Orvik::Utils::SceneName::Loading), error);
  if (!text) return;  // a tree without the game's scenes (engine tools and tests)
  const Engine::Json scene = Engine::Json::parse(*text, nullptr, false);
  if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
    Engine::Log::Errorf("The boot scene's services cannot be read from {}",
                        Engine::SceneManager::PathOf(Orvik::Utils::SceneName::Loading));
    return;
  }
  Engine::Scene& persistent = Engine::World::Get().persistentScene();
  for (const Engine::Json& entry : scene["objects"]) {
    if (!entry.is_object() || !entry.contains("template") || !entry["template"].is_string()) continue;
    const std::string name = entry["template"].get<std::string>();
    const Engine::Json* t = Engine::Templates::Load(name, error);
    if (!t || !t->contains("persistent") || !(*t)["persistent"].is_boolean() || !(*t)["persistent"].get<bool>()) continue;
    // The ads and the consent question belong to a real start: a run or test that opens a
    // sandbox straight away would otherwise meet the consent form over its scene.
    if (name == kBootOnlyServices) continue;
    const std::string root = t->contains("name") && (*t)["name"].is_string() ? (*t)["name"].get<std::string>() : name;
    if (persistent.Find(root)) continue;
    Engine::Templates::Instantiate(name);
  }
}

namespace {

// Every scene but the boot scene finds the services made before its first object.
[[maybe_unused]] const int kServicesBeforeScenes = Engine::SceneManager::AddSceneLoadingListener([](const std::string& scene) {
  if (scene != Orvik::Utils::SceneName::Loading) LoadingScene::CreateServices();
});

}  // namespace

ORVIK_REGISTER_COMPONENT(LoadingScene)

}  // namespace Orvik::UI
