#pragma once

namespace Orvik::Controller {

// Ad pacing. Ads are shown by a stand-in service; the sandbox only passes its pacing flag on.
class GameAds {
 public:
  static void StartCountInterAd(bool /*is_first_time*/) {}
};

}  // namespace Orvik::Controller
