/*
 * Puts the shared static look settings back to their starting values; each literal repeats an
 * initializer in the class, so change both together.
 */
#include "engine/render/RenderSettings.h"

namespace Engine {

void RenderSettings::Reset() {
  skyTopColor = {0.30f, 0.55f, 0.92f, 1};
  skyHorizonColor = {0.78f, 0.88f, 0.98f, 1};
  skyBottomColor = {0.62f, 0.66f, 0.72f, 1};
  ambientSkyColor = {0.44f, 0.50f, 0.60f, 1};
  ambientEquatorColor = {0.38f, 0.39f, 0.41f, 1};
  ambientGroundColor = {0.24f, 0.22f, 0.20f, 1};
  ambientIntensity = 1.0f;
  fog = true;
  fogColor = {0.78f, 0.88f, 0.98f, 1};
  fogStartDistance = 30.0f;
  fogEndDistance = 120.0f;
  shadowDistance = 30.0f;
}

}  // namespace Engine
