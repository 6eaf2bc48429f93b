#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Orvik::Controller {

// The consent SDK as the game uses it. A phone build plugs its SDK in behind this; the desktop
// build asks with the game's own form (HouseConsentProvider).
enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
const char* ConsentStatusName(ConsentStatus status);  // upper case: "UNKNOWN", "REQUIRED", ...

enum class PrivacyOptionsRequirementStatus { Unknown, NotRequired, Required };

// The test regions of a consent SDK: none, inside the EEA, outside it.
enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2 };

struct ConsentRequestParameters {
  bool tagForUnderAgeOfConsent = false;
  DebugGeography debugGeography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceIds;
};

// Every answer comes as an error message, or none on success, possibly on another thread.
using ConsentDone = std::function<void(std::optional<std::string> error)>;

class ConsentProvider {
 public:
  virtual ~ConsentProvider() = default;
  virtual bool CanRequestAds() const = 0;
  virtual ConsentStatus GetConsentStatus() const = 0;
  virtual PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus() const = 0;
  virtual void Update(const ConsentRequestParameters& parameters, ConsentDone done) = 0;
  virtual void LoadAndShowConsentFormIfRequired(ConsentDone done) = 0;
  virtual void ShowPrivacyOptionsForm(ConsentDone done) = 0;
  virtual void Reset() = 0;
};

std::unique_ptr<ConsentProvider> CreateDefaultConsentProvider();

}  // namespace Orvik::Controller
