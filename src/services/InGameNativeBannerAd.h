#pragma once
#include <memory>
#include <string>

#include "engine/core/Fields.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "services/AdsProvider.h"

namespace Orvik::Helper {

// The sandbox's native-ad panel: lays out a native ad's parts (icon, headline, body, call to
// action, advertiser, stars) and asks for a fresh one every 45 s of game time while shown.
class InGameNativeBannerAd : public Engine::Component {
  ORVIK_COMPONENT(InGameNativeBannerAd)
 public:
  Engine::Ref<Engine::UiCanvas> cavasPanel;
  Engine::Ref<Engine::GameObject> adNativePanel;
  Engine::Ref<Engine::GameObject> objRegister;
  std::string iconDefault;
  Engine::Ref<Engine::UiImage> adIcon;
  Engine::Ref<Engine::UiImage> adChoices;
  Engine::Ref<Engine::UiText> txtAdHeadline;
  Engine::Ref<Engine::UiText> txtBodyText;
  Engine::Ref<Engine::UiText> txtAdCallToAction;
  Engine::Ref<Engine::UiText> txtAdvertiser;
  Engine::Ref<Engine::GameObject> objGroupStar;
  // Filled by rating: its width is the full width times rating / 5.
  Engine::Ref<Engine::UiImage> starRate;
  std::shared_ptr<Orvik::Controller::NativeAd> nativeAd;
  bool is_show_native_banner = false;

  static void DeclareFields(auto& f) {
    f("cavasPanel", &InGameNativeBannerAd::cavasPanel)("adNativePanel", &InGameNativeBannerAd::adNativePanel)(
        "objRegister", &InGameNativeBannerAd::objRegister)("iconDefault", &InGameNativeBannerAd::iconDefault)(
        "adIcon", &InGameNativeBannerAd::adIcon)("adChoices", &InGameNativeBannerAd::adChoices)(
        "txtAdHeadline", &InGameNativeBannerAd::txtAdHeadline)("txtBodyText", &InGameNativeBannerAd::txtBodyText)(
        "txtAdCallToAction", &InGameNativeBannerAd::txtAdCallToAction)(
        "txtAdvertiser", &InGameNativeBannerAd::txtAdvertiser)("objGroupStar", &InGameNativeBannerAd::objGroupStar)(
        "starRate", &InGameNativeBannerAd::starRate)("is_show_native_banner",
                                                     &InGameNativeBannerAd::is_show_native_banner);
  }

  static constexpr float kReloadSeconds = 45.0f;

  void Start() override;
  // The ads switch turned off takes the panel down at once.
  void Update() override;

  void ShowNativeBannerAd();
  void HideNativeBannerAd();
  void OnLoadNative(std::shared_ptr<Orvik::Controller::NativeAd> ad);
  void UpdateNativeBanner();
  void ReloadNativeBanner();
  void OnClickNativeBanner() {}

 private:
  float starFullWidth_ = -1;
};

}  // namespace Orvik::Helper
