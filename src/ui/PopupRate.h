#pragma once
#include <string>
#include <vector>

#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "ui/PopupView.h"

namespace Orvik::UI {

// The rate-us prompt. The player picks one to five stars and sends them: a high rating opens
// the game's store page in the system browser, a low one only thanks them; either answer, and
// "no thanks", is kept so the prompt never comes back. "Later" lets the timer ask again.
class PopupRate : public PopupView {
  ORVIK_COMPONENT(PopupRate)
 public:
  // The store page; a stored "store_url" setting takes its place when there is one.
  std::string storeUrl;
  // Ratings from this many stars up go to the store.
  int minStarsForStore = 4;
  int stars = 5;
  std::vector<Engine::Ref<Engine::UiButton>> btnStars;
  // The star pictures on the buttons, lit up to the rating.
  std::vector<Engine::Ref<Engine::UiImage>> imgStars;
  Engine::Ref<Engine::UiButton> btnRate, btnLater, btnNoThanks;
  Engine::Ref<Engine::UiText> txtStars;

  static inline const std::string KeyStoreUrl = "store_url";

  void Start() override;
  void OnDestroy() override;

  // A low rating, or none for good.
  void OnClickRateLow();
  // Closed without an answer: asked again after a new while.
  void OnClickClose();
  // The store page opens.
  void OnClickRate();
  // The rating button: store page for a high rating, a low rating otherwise.
  void OnClickSend();
  void SetStars(int count);
  std::string StoreUrl() const;

  static void DeclareFields(auto& f) {
    f("storeUrl", &PopupRate::storeUrl)("minStarsForStore", &PopupRate::minStarsForStore)("stars", &PopupRate::stars)(
        "btnStars", &PopupRate::btnStars)("imgStars", &PopupRate::imgStars)("btnRate", &PopupRate::btnRate)("btnLater", &PopupRate::btnLater)(
        "btnNoThanks", &PopupRate::btnNoThanks)("txtStars", &PopupRate::txtStars);
  }

 private:
  void StoreAnswer();
  void ShowStars();
  std::vector<std::pair<Engine::Ref<Engine::UiButton>, Engine::EventToken>> tokens_;
};

}  // namespace Orvik::UI
