#pragma once

namespace Orvik::Controller {

// Ad pacing. Ads are shown by a stand-in service; the sandbox only passes its pacing flag on.
class GameAds {
 public:
  // The ads service; none until it exists, and every caller then goes on without ads.
  static GameAds* Get() { return nullptr; }
  // The consent flow runs before the ads start (the boot screen waits for it).
  bool _checkUMP = false;
  bool IsInterstitialOpenLoaded() const { return false; }
  bool IsInterstitialOpenAvaiable() const { return false; }
  void ShowInterstitialOpenAd() {}
  void DelayLoadAd() {}
  void HideBanner() {}

  static void StartCountInterAd(bool /*is_first_time*/) {}
  // Shows an interstitial when the pacing allows; nothing until the ads service exists.
  static void ShowInterstitialAd() {}
};

// The consent flow: finished once consent is gathered or known not to be needed.
class UMP {
 public:
  static UMP* Instance() { return nullptr; }
  bool Initialize() const { return true; }
};

}  // namespace Orvik::Controller
