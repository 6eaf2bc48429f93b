#pragma once

namespace Orvik::Controller {

// Ad pacing. Ads are shown by a stand-in service; the sandbox only passes its pacing flag on.
class GameAds {
 public:
  static void StartCountInterAd(bool /*is_first_time*/) {}
  // Shows an interstitial when the pacing allows; nothing until the ads service exists.
  static void ShowInterstitialAd() {}
};

}  // namespace Orvik::Controller
