#pragma once
#include "engine/core/Math.h"

namespace Engine {

// The scene's lighting look: sky gradient, ambient light (sky, horizon, ground), fog.
// The defaults give the bright toy-like look; scenes may change them.
class RenderSettings {
 public:
  static inline Color skyTopColor{0.30f, 0.55f, 0.92f, 1};
  static inline Color skyHorizonColor{0.78f, 0.88f, 0.98f, 1};
  static inline Color skyBottomColor{0.62f, 0.66f, 0.72f, 1};
  static inline Color ambientSkyColor{0.44f, 0.50f, 0.60f, 1};
  static inline Color ambientEquatorColor{0.38f, 0.39f, 0.41f, 1};
  static inline Color ambientGroundColor{0.24f, 0.22f, 0.20f, 1};
  static inline float ambientIntensity = 1.0f;
  static inline bool fog = true;
  static inline Color fogColor{0.78f, 0.88f, 0.98f, 1};
  static inline float fogStartDistance = 30.0f;
  static inline float fogEndDistance = 120.0f;
  // Shadows are drawn out to this distance from the camera.
  static inline float shadowDistance = 30.0f;

  // Back to the defaults above (tests and scene loads).
  static void Reset();
};

}  // namespace Engine
