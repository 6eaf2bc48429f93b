#pragma once

namespace Orvik::Action {

// Something that fire particles set off: an explosive answers by going off when it spreads
// to what is near it. Fire emitters find it among the components of what their particles hit.
class IgnitedByFire {
 public:
  virtual ~IgnitedByFire() = default;
  virtual void OnFireParticles() = 0;
};

}  // namespace Orvik::Action
