#pragma once

namespace Orvik::Controller {

// Ad pacing. Ads are shown by a stand-in service; the sandbox only passes its pacing flag on.
class GameAds {
 public:
  // The ads service; none until it exists, and every caller then goes on without ads.
  static GameAds* Get() { return nullptr; }
  // The consent flow runs before the ads start (the boot screen waits for it).
  bool _checkUMP = false;
  static bool IsInterstitialOpenLoaded() { return false; }
  static bool IsInterstitialOpenAvaiable() { return false; }
  static void ShowInterstitialOpenAd() {}
  static void DelayLoadAd() {}
  static void HideBanner() {}

  static void StartCountInterAd(bool /*is_first_time*/) {}
  // Shows an interstitial when the pacing allows; nothing until the ads service exists.
  static void ShowInterstitialAd() {}
};

}  // namespace Orvik::Controller
