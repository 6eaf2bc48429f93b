#pragma once
#include "control/QualityDevice.h"
#include "engine/core/Fields.h"

namespace Orvik::Helper {

// Chooses the device quality once at start-up and sets the renderer's quality level from it.
// One persistent instance for the whole run.
class GameOptimize : public Engine::Component {
  ORVIK_COMPONENT(GameOptimize)
 public:
  QualityDevice qualityDevice = QualityDevice::Low;

  static void DeclareFields(auto& f) { f("qualityDevice", &GameOptimize::qualityDevice); }

  static GameOptimize* Get();
  bool IsLowQuality() const { return qualityDevice == QualityDevice::Low; }

  struct Choice {
    QualityDevice quality;
    int qualityLevel;     // the renderer's level, 0..2
    const char* message;  // the log line naming the choice
  };
  // The phone rule, from system and graphics memory in megabytes.
  static Choice ChooseForMemory(int systemMemoryMb, int graphicsMemoryMb);
  // Phones: caps the frame step, sets the frame-rate target, logs both memory sizes and
  // applies ChooseForMemory.
  void ApplyMobile(int systemMemoryMb, int graphicsMemoryMb);
  // The same with this device's own figures.
  void ApplyMobile();
  // Everywhere else: the highest level.
  void ApplyDesktop();
  // Total system memory from /proc/meminfo; 0 when it cannot be read.
  static int SystemMemoryMb();
  // What the GPU of a phone can use: phone GPUs have no memory of their own and draw from the
  // system memory they share with the processor, so that is the figure.
  static int MobileGraphicsMemoryMb() { return SystemMemoryMb(); }

  // Phones run at this frame rate.
  static constexpr int kMobileTargetFrameRate = 24;

  void Awake() override;
  void OnDestroy() override;

 private:
  static inline Engine::Ref<GameOptimize> api;
  void Apply(QualityDevice quality, int level);
};

}  // namespace Orvik::Helper
