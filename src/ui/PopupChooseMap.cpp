/*
 * Fills a scrolling row with one card per entry of the main menu's sandbox scene list and passes a
 * tapped card's index back to that menu. Start hooks up the fixed buttons and then builds the
 * cards, whose handlers join the same token list. OnDestroy walks that list, because the handlers
 * capture this popup and must not outlive it.
 */
#include "ui/PopupChooseMap.h"

#include <algorithm>
#include <cctype>

#include "audio/GameAudio.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "ui/MainMenuController.h"

namespace Orvik::UI {

void PopupChooseMap::Start() {
  const auto bind = [this](Engine::UiButton* b, std::function<void()> action) {
    // A button that is not set is skipped, so the popup works without it.
    if (b) tokens_.emplace_back(b, b->onClick.Subscribe(std::move(action)));
  };
  bind(btnNext.Get(), [this] { Scroll(1); });
  bind(btnPrev.Get(), [this] { Scroll(-1); });
  bind(btnClose.Get(), [this] { OnClosePopup(); });
  BuildCards();
}

void PopupChooseMap::OnDestroy() {
  for (auto& [button, token] : tokens_)
    if (Engine::UiButton* b = button.Get()) b->onClick.Unsubscribe(token);
  tokens_.clear();
}

std::string PopupChooseMap::Caption(const std::string& sceneName) {
  std::string name = sceneName;
  const std::string suffix = "Scene";
  // The strict size test keeps a scene named just "Scene" from ending up with an empty caption; it
  // reads "SCENE".
  if (name.size() > suffix.size() && name.ends_with(suffix)) name.resize(name.size() - suffix.size());
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  return name;
}

std::string PopupChooseMap::PicturePath(const std::string& sceneName) const {
  return pictureFolder + "/" + sceneName + ".png";
}

void PopupChooseMap::BuildCards() {
  Engine::UiScrollList* list = rtContainMap.Get();
  auto* menu = Orvik::Controller::MainMenuController::Get();
  if (!list || !menu || templateMapView.empty()) return;
  auto data = menu->GetDataSandBox();
  if (!data) return;
  // The index captured by each card is the id given to OnChooseMap, so cards must follow this list
  // without reordering.
  for (size_t i = 0; i < data->lstSceneSandBox.size(); ++i) {
    const std::string& scene = data->lstSceneSandBox[i];
    Engine::GameObject* card = Engine::Templates::Instantiate(templateMapView, list->gameObject());
    if (!card) return;  // the template's failure is logged; no half-built row
    card->SetName("Map_" + scene);
    if (auto* name = card->GetComponentInChildren<Engine::UiText>(true)) name->text = Caption(scene);
    if (auto* picture = card->GetComponentInChildren<Engine::UiImage>(true)) {
      // Without a picture file the card keeps the template's image and can still be tapped.
      const std::string path = PicturePath(scene);
      if (Engine::Assets::Exists(path))
        picture->sprite.path = path;
      else
        Engine::Log::Warningf("Map choice: no picture for {} ({})", scene, path);
    }
    if (auto* button = card->GetComponent<Engine::UiButton>())
      tokens_.emplace_back(button, button->onClick.Subscribe([this, i] { OnClickMap(static_cast<int>(i)); }));
  }
}

void PopupChooseMap::Scroll(float pages) {
  Engine::UiScrollList* list = rtContainMap.Get();
  if (!list) return;
  const float page = list->screenRect().size().x;
  // Clamping stops the row at its ends: at 500 with a page of 800 and a maximum of 1000, next
  // lands on 1000, not 1300.
  list->SetScroll(std::clamp(list->scroll() + pages * page, 0.0f, list->maxScroll()));
  if (auto* audio = Orvik::GameAudio::Get()) audio->ClickButton();
}

void PopupChooseMap::OnClickMap(int id) {
  if (auto* menu = Orvik::Controller::MainMenuController::Get()) menu->OnChooseMap(id);
  OnClosePopup();
  if (auto* audio = Orvik::GameAudio::Get()) audio->PlayButton();
}

ORVIK_REGISTER_COMPONENT(PopupChooseMap)

}  // namespace Orvik::UI
