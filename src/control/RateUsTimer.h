#pragma once

namespace Orvik::Controller {

// The rate-us prompt's timer as the prompt sees it: the scene service that times the prompt
// registers itself here. The prompt asks it never to come back (rated or declined) or to wait
// a fresh while (closed). Without a timer the answers are still stored.
class RateUsTimer {
 public:
  static RateUsTimer* Get() { return instance_; }
  virtual void SetRateUs() = 0;
  virtual void ResetTimeRateUs() = 0;

 protected:
  RateUsTimer() = default;
  virtual ~RateUsTimer() = default;
  // The service registers in its own start and leaves when it goes.
  static void Register(RateUsTimer* timer) { instance_ = timer; }
  static void Unregister(RateUsTimer* timer) {
    if (instance_ == timer) instance_ = nullptr;
  }

 private:
  static inline RateUsTimer* instance_ = nullptr;
};

}  // namespace Orvik::Controller
