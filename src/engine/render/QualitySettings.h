#pragma once

namespace Engine {

// Quality levels 0 (low), 1 (balance), 2 (high): shadow map size, anti-aliasing and whether the
// full-screen effects run.
class QualitySettings {
 public:
  static int GetQualityLevel() { return level_; }
  // Clamped to 0..2.
  static void SetQualityLevel(int level);
  static int shadowMapSize() { return kShadowSize[level_]; }
  static int antiAliasing() { return kSamples[level_]; }  // multisample count, 0 = off
  static int maxAntiAliasing() { return kSamples[2]; }     // of the highest level
  static bool effects() { return level_ > 0; }
  // Soft shadows filter more taps on higher levels.
  static int shadowTaps() { return kTaps[level_]; }

 private:
  static constexpr int kShadowSize[3] = {1024, 2048, 2048};
  static constexpr int kSamples[3] = {0, 2, 4};
  static constexpr int kTaps[3] = {1, 4, 9};
  static inline int level_ = 2;
};

}  // namespace Engine
