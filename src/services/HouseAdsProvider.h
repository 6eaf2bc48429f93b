#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "services/AdsProvider.h"

namespace Orvik::Controller {

// One card of the house deck: a tip on playing the game.
struct HouseCard {
  std::string headline;
  std::string body;
  std::string callToAction;
  Engine::Color accent{0.98f, 0.55f, 0.16f, 1};
};

// The desktop ads provider: the game's own full-screen "house" cards and native panels, made
// of tips on playing. Nothing goes over the network: every load answers at once, on the calling
// thread. Cards are drawn with the interface controls from the "house_card" template, over
// everything else, and close with their close button (or the call to action). Each load takes
// the next card of the deck; an empty deck has nothing to fill a request with and answers every
// load with a no-fill error, as a network with no ads would.
class HouseAdsProvider : public AdsProvider {
 public:
  static constexpr int kNoFill = 3;
  static constexpr const char* kCardTemplate = "house_card";
  static constexpr const char* kAdvertiser = "Orvik Sandbox";

  HouseAdsProvider();
  explicit HouseAdsProvider(std::vector<HouseCard> deck) : deck_(std::move(deck)) {}
  static std::vector<HouseCard> DefaultDeck();

  void Initialize(std::function<void()> onComplete) override;
  void LoadFullScreen(FullScreenKind kind, const std::string& unitId, const AdRequest& request,
                      FullScreenLoaded done) override;
  void LoadNative(const std::string& unitId, const AdRequest& request, NativeAdHandlers handlers) override;
  std::unique_ptr<BannerView> CreateBanner(const std::string& unitId) override;

  const std::vector<HouseCard>& deck() const { return deck_; }

 private:
  const HouseCard* NextCard();
  std::vector<HouseCard> deck_;
  size_t next_ = 0;
};

}  // namespace Orvik::Controller
