/*
 * Drives the native ad panel: it requests an ad, lays its parts out in the linked controls and
 * times the next request. ShowNativeBannerAd hooks the delivery callback, each delivered ad passes
 * through OnLoadNative to UpdateNativeBanner, and that starts the reload timer again.
 * is_show_native_banner gates the whole cycle, so an ad arriving after the panel was hidden is
 * stored but not displayed.
 */
#include "services/InGameNativeBannerAd.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "services/GameAds.h"

namespace Orvik::Helper {

using Orvik::Controller::GameAds;

void InGameNativeBannerAd::Start() {
  // Measured before any rating shrinks the bar.
  if (Engine::UiImage* s = starRate.Get()) starFullWidth_ = s->sizeDelta.x;
}

void InGameNativeBannerAd::Update() {
  if (!is_show_native_banner || GameAds::AdsEnabled()) return;
  HideNativeBannerAd();
}

void InGameNativeBannerAd::ShowNativeBannerAd() {
  if (GameAds* ads = GameAds::Get()) {
    // The callback is stored in GameAds and may outlast this component, so it goes through a
    // reference that can turn empty.
    Engine::Ref<InGameNativeBannerAd> self(this);
    ads->OnLoadNativeBannerAd = [self](std::shared_ptr<Orvik::Controller::NativeAd> ad) {
      if (InGameNativeBannerAd* me = self.Get()) me->OnLoadNative(std::move(ad));
    };
  }
  GameAds::ShowNativeBanner(false);
  is_show_native_banner = true;
}

void InGameNativeBannerAd::OnLoadNative(std::shared_ptr<Orvik::Controller::NativeAd> ad) {
  nativeAd = std::move(ad);
  UpdateNativeBanner();
}

void InGameNativeBannerAd::UpdateNativeBanner() {
  if (!nativeAd) return;
  // A switch turned off since the request: the panel stays down.
  if (!is_show_native_banner || !GameAds::AdsEnabled()) return;
  auto picture = [this](Engine::UiImage* image, const std::string& path) {
    if (!image) return;
    image->sprite.texture.reset();
    image->sprite.path = path.empty() ? iconDefault : path;
    image->preserveAspect = true;
  };
  picture(adIcon.Get(), nativeAd->GetIconPicture());
  picture(adChoices.Get(), nativeAd->GetAdChoicesLogoPicture());
  if (Engine::UiText* t = txtAdHeadline.Get()) t->text = nativeAd->GetHeadlineText();
  if (Engine::UiText* t = txtAdvertiser.Get()) t->text = nativeAd->GetAdvertiserText();
  if (Engine::UiText* t = txtAdCallToAction.Get()) {
    std::string cta = nativeAd->GetCallToActionText();
    // Taken as unsigned char because toupper is undefined for negative values, which bytes above
    // 127 can be.
    std::transform(cta.begin(), cta.end(), cta.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    t->text = cta;
  }
  if (Engine::UiText* t = txtBodyText.Get()) t->text = nativeAd->GetBodyText();
  const double rating = nativeAd->GetStarRating();
  if (Engine::GameObject* stars = objGroupStar.Get()) stars->SetActive(rating > 0);
  if (Engine::UiImage* s = starRate.Get(); s && rating > 0) {
    // Still -1 when an ad arrives before Start has run.
    if (starFullWidth_ < 0) starFullWidth_ = s->sizeDelta.x;
    // Always scaled from the saved full width, so ratings do not compound: a 200 wide bar at
    // rating 4 becomes 200 * 0.8 = 160, and the next ad starts from 200 again.
    s->sizeDelta.x = starFullWidth_ * static_cast<float>(std::clamp(rating / 5.0, 0.0, 1.0));
  }
  const bool registered = nativeAd->RegisterIconImageGameObject(objRegister.Get());
  Engine::Log::Info(std::string("Register icon game object: ") + (registered ? "true" : "false"));
  if (Engine::GameObject* panel = adNativePanel.Get()) panel->SetActive(true);
  // Drops the timer of the previous ad, so only one reload is pending.
  CancelInvoke();
  Invoke("ReloadNativeBanner", kReloadSeconds, [this] { ReloadNativeBanner(); });
}

void InGameNativeBannerAd::ReloadNativeBanner() {
  // Sets no timer itself; the next one starts when the new ad is laid out.
  if (is_show_native_banner) GameAds::LoadNativeBanner();
}

void InGameNativeBannerAd::HideNativeBannerAd() {
  CancelInvoke();
  if (Engine::GameObject* panel = adNativePanel.Get()) panel->SetActive(false);
  is_show_native_banner = false;
}

ORVIK_REGISTER_COMPONENT(InGameNativeBannerAd)

}  // namespace Orvik::Helper
